/*
 * Gives the GLSL tests an OpenGL ES context with no window, an offscreen picture to draw in, and
 * the text of corpus files. MakeProbeContext has to succeed first, since the target functions
 * issue GL calls on whatever context is current. BindProbeTarget comes before drawing, and
 * ReadProbeTarget then reads from the framebuffer still bound. The context and the framebuffer are
 * kept in place for later calls.
 */
#include "tests/gles/probe_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <fstream>
#include <sstream>

#include "tests/support/shader_probe.h"

bool MakeProbeContext(std::string& why) {
  // Set only after every step has succeeded, so a failed call is tried again from the start by the
  // next one.
  static bool made = false;
  if (made) return true;
  const auto get_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_display) return why = "no eglGetPlatformDisplayEXT", false;
  const EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return why = "no surfaceless display", false;
  eglBindAPI(EGL_OPENGL_ES_API);
  // The surface type is named because EGL otherwise asks for window configs, which a surfaceless
  // display does not have. No pbuffer is created.
  const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) return why = "no OpenGL ES 3 config", false;
  const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
  const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    return why = "no OpenGL ES 3 context", false;
  made = true;
  return true;
}

void BindProbeTarget() {
  // The name belongs to the context current at the first call.
  static GLuint framebuffer = 0;
  if (!framebuffer) {
    GLuint colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kProbeWidth, kProbeHeight);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, kProbeWidth, kProbeHeight);
}

std::vector<uint32_t> ReadProbeTarget() {
  std::vector<uint8_t> rgba(static_cast<size_t>(kProbeWidth) * kProbeHeight * 4);
  // A row is 320 * 4 = 1280 bytes, a multiple of GL's default pack alignment of 4, so no padding
  // comes between rows.
  glReadPixels(0, 0, kProbeWidth, kProbeHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint32_t> picture(static_cast<size_t>(kProbeWidth) * kProbeHeight);
  // Bytes 0x20, 0x40, 0x60, 0xFF in memory become 0xFF204060.
  for (size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<uint32_t>(rgba[i * 4 + 3]) << 24 | static_cast<uint32_t>(rgba[i * 4]) << 16 |
                 static_cast<uint32_t>(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
  return picture;
}

std::string ReadCorpusFile(const std::string& name) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(std::string(MARQUEE_SOURCE_DIR) + "/tests/hlsl/corpus/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
