/*
 * Opens a GLFW window with an OpenGL ES 3 context and turns what GLFW reports into state the host
 * can read. Polling runs the callbacks, which write keys, buttons, cursor and focus into gl_input
 * and put clicks and close requests in a queue that PollGlWindowEvent empties one event at a time.
 * Presenting copies the engine's back buffer to the window, flipped, and swaps. The window handle
 * in gl_engine is set by OpenGlWindow and cleared by CloseGlWindow, and several functions here do
 * nothing while it is null.
 */
#include "engine/gles/gl_window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <deque>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/gles/gl_engine.h"

GlInput gl_input;

namespace {

// Filled by the callbacks during a poll and taken from the front, so events that arrive together
// reach the program in order, one a call.
std::deque<WindowEvent> events;
// The window's top left corner on the desktop, kept so that cursor positions and GlWindowRect can
// be given in desktop pixels.
int window_x = 0, window_y = 0;

void OnKey(GLFWwindow*, int key, int, int action, int) {
  const int code = ScanCodeOfGlfwKey(key);
  // Keys without a scan code stop here, which also keeps a negative or zero code from being used
  // as an index. A repeat action matches neither test below, so a held key stays at 0x80.
  if (code <= 0) return;
  if (action == GLFW_PRESS) gl_input.keys[code] = 0x80;
  if (action == GLFW_RELEASE) gl_input.keys[code] = 0;
}

void OnButton(GLFWwindow*, int button, int action, int) {
  if (button < 0 || button > 3) return;
  gl_input.buttons[button] = action == GLFW_PRESS ? 0x80 : 0;
  // The press is reported twice: as state in gl_input, and as a queued event that survives a press
  // and release within one poll.
  if (button == 0 && action == GLFW_PRESS) events.push_back(WindowEvent::LeftButtonDown);
}

void OnCursor(GLFWwindow*, double x, double y) {
  // GLFW measures the cursor from the window's content area. With the window at 560 and x at 12.7
  // the desktop position is 560 + 12 = 572.
  gl_input.cursor_x = window_x + static_cast<int>(x);
  gl_input.cursor_y = window_y + static_cast<int>(y);
}

void OnClose(GLFWwindow* window) {
  glfwSetWindowShouldClose(window, GLFW_FALSE);  // the program decides
  events.push_back(WindowEvent::CloseRequest);
}

void OnFocus(GLFWwindow*, int focused) { gl_input.focused = focused != 0; }

void OnMove(GLFWwindow*, int x, int y) {
  window_x = x;
  window_y = y;
}

}  // namespace

bool OpenGlWindow(int width, int height, bool full_screen, const char* title) {
  if (!glfwInit()) return false;
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
#ifndef __EMSCRIPTEN__
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  glfwWindowHint(GLFW_DECORATED, full_screen ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
#endif
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  GLFWmonitor* monitor = full_screen ? glfwGetPrimaryMonitor() : nullptr;
  GLFWwindow* window = glfwCreateWindow(width, height, title, monitor, nullptr);
  if (!window) return false;
  gl_engine.window = window;
  glfwMakeContextCurrent(window);
#ifndef __EMSCRIPTEN__
  // A window is centred on its screen, as the Windows player's is.
  if (!monitor) {
    if (const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor())) {
      // On a screen 1920 wide an 800 wide window starts at (1920 - 800) / 2 = 560. The position is
      // stored by hand because OnMove is not registered until further down.
      window_x = (mode->width - width) / 2;
      window_y = (mode->height - height) / 2;
      glfwSetWindowPos(window, window_x, window_y);
    }
  }
#endif
  glfwSetKeyCallback(window, OnKey);
  glfwSetMouseButtonCallback(window, OnButton);
  glfwSetCursorPosCallback(window, OnCursor);
  glfwSetWindowCloseCallback(window, OnClose);
  glfwSetWindowFocusCallback(window, OnFocus);
  glfwSetWindowPosCallback(window, OnMove);
  // Needs the context made current above; one swap for each screen refresh.
  glfwSwapInterval(1);
  return true;
}

#ifdef __EMSCRIPTEN__
EM_JS(int, PageWidth, (), { return window.innerWidth | 0; });
EM_JS(int, PageHeight, (), { return window.innerHeight | 0; });
#endif

// In a browser the page's viewport is the desktop: a show larger than it
// is cut to it, as a window larger than the screen is.
bool GlDesktopSize(int* width, int* height) {
#ifdef __EMSCRIPTEN__
  *width = PageWidth();
  *height = PageHeight();
  return *width > 0 && *height > 0;
#else
  if (!glfwInit()) return false;
  const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
  if (!mode) return false;
  *width = mode->width;
  *height = mode->height;
  return true;
#endif
}

void SetGlSwapInterval(int interval) {
  if (gl_engine.window) glfwSwapInterval(interval);
}

void PresentGlFrame() {
  GlTexture& back = gl_device.back_buffer;
  if (!back.framebuffer) return;
  // The framebuffer can be larger than the window's nominal size on a scaled display, so its real
  // size is asked for and the blit stretches to it.
  int width = 0, height = 0;
  glfwGetFramebufferSize(gl_engine.window, &width, &height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The back buffer's rows run top first; the window's bottom first.
  glBlitFramebuffer(0, 0, back.width, back.height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glfwSwapBuffers(gl_engine.window);
}

std::vector<uint32_t> ReadBackBuffer() {
  if (!gl_device.ready) return {};
  return ReadGlTexture(gl_device.back_buffer);
}

WindowRect GlWindowRect() {
  if (!gl_engine.window) return WindowRect{0, 0, 0, 0};
  return WindowRect{window_x, window_y, gl_device.back_buffer.width, gl_device.back_buffer.height};
}

void SetGlWindowOnTop() {
#ifndef __EMSCRIPTEN__
  if (gl_engine.window) glfwSetWindowAttrib(gl_engine.window, GLFW_FLOATING, GLFW_TRUE);
#endif
}

void CloseGlWindow() {
  if (!gl_engine.window) return;
#ifndef __EMSCRIPTEN__
  glfwDestroyWindow(gl_engine.window);
#endif
  // With the handle null and ready false, later polls, swap interval changes and back buffer reads
  // fall through without touching the closed window.
  gl_engine.window = nullptr;
  gl_device.ready = false;
}

WindowEvent PollGlWindowEvent() {
  // The callbacks run inside this call, so gl_input is brought up to date here too. Events already
  // queued are still handed out after the window has closed.
  if (gl_engine.window) glfwPollEvents();
  if (events.empty()) return WindowEvent::None;
  const WindowEvent event = events.front();
  events.pop_front();
  return event;
}

int ScanCodeOfGlfwKey(int key) {
  // Both numberings run without gaps here, so an offset is enough: F3 gives 59 + 2 = 61.
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F10) return 59 + (key - GLFW_KEY_F1);
  // The digits 1 to 9 give 2 to 10; 0 comes after 9 in scan codes but before 1 in GLFW, so it is
  // in the table.
  if (key >= GLFW_KEY_1 && key <= GLFW_KEY_9) return 2 + (key - GLFW_KEY_1);
  static const struct {
    int key, code;
  } kTable[] = {
      {GLFW_KEY_ESCAPE, 1},       {GLFW_KEY_0, 11},          {GLFW_KEY_MINUS, 12},     {GLFW_KEY_EQUAL, 13},
      {GLFW_KEY_BACKSPACE, 14},   {GLFW_KEY_TAB, 15},        {GLFW_KEY_Q, 16},         {GLFW_KEY_W, 17},
      {GLFW_KEY_E, 18},           {GLFW_KEY_R, 19},          {GLFW_KEY_T, 20},         {GLFW_KEY_Y, 21},
      {GLFW_KEY_U, 22},           {GLFW_KEY_I, 23},          {GLFW_KEY_O, 24},         {GLFW_KEY_P, 25},
      {GLFW_KEY_ENTER, 28},       {GLFW_KEY_LEFT_CONTROL, 29}, {GLFW_KEY_A, 30},       {GLFW_KEY_S, 31},
      {GLFW_KEY_D, 32},           {GLFW_KEY_F, 33},          {GLFW_KEY_G, 34},         {GLFW_KEY_H, 35},
      {GLFW_KEY_J, 36},           {GLFW_KEY_K, 37},          {GLFW_KEY_L, 38},         {GLFW_KEY_LEFT_SHIFT, 42},
      {GLFW_KEY_Z, 44},           {GLFW_KEY_X, 45},          {GLFW_KEY_C, 46},         {GLFW_KEY_V, 47},
      {GLFW_KEY_B, 48},           {GLFW_KEY_N, 49},          {GLFW_KEY_M, 50},         {GLFW_KEY_RIGHT_SHIFT, 54},
      {GLFW_KEY_LEFT_ALT, 56},    {GLFW_KEY_SPACE, 57},      {GLFW_KEY_F11, 87},       {GLFW_KEY_F12, 88},
      {GLFW_KEY_KP_ENTER, 156},   {GLFW_KEY_RIGHT_CONTROL, 157}, {GLFW_KEY_UP, 200},   {GLFW_KEY_LEFT, 203},
      {GLFW_KEY_RIGHT, 205},      {GLFW_KEY_DOWN, 208},
  };
  for (const auto& entry : kTable)
    if (entry.key == key) return entry.code;
  return 0;
}
