// The player's entry: the template block embedded in this executable is the
// show.
#include "app/startup.h"
#include "app/template_embedded.h"
#include "app/template_slots.h"

int main() {
  TemplateBlock::Use(EmbeddedTemplateBlock());
  StartUp();
}
