// The player's entry: the template block embedded in this executable is the
// show.
#include <windows.h>

#include "app/startup.h"
#include "app/template_embedded.h"
#include "app/template_slots.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  TemplateBlock::Use(EmbeddedTemplateBlock());
  StartUp();
}
