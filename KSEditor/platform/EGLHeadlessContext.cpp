/*
 * Makes an OpenGL context through EGL on Mesa's surfaceless platform, so that drawing needs no
 * window. Create checks the extensions, starts the display, picks a configuration, then makes the
 * context and makes it current; the first step to fail leaves its reason in error and returns
 * null. Once the object holds the display, its destructor undoes a half-finished creation.
 */
#include "platform/EGLHeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace KS {

namespace {

// Matches whole names in a space-separated list, since one extension's name can begin another's:
// EGL_KHR_image also turns up inside EGL_KHR_image_base, where '_' follows it, so the search goes
// on.
bool HasExtension(const char* list, const char* name)
{
    if (list == nullptr) {
        return false;
    }
    size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name)) {
        bool starts = at == list || at[-1] == ' ';
        bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<EGLHeadlessContext> EGLHeadlessContext::Create(std::string& error)
{
    // With no display this asks for the client extensions; an EGL without them answers null, which
    // HasExtension takes as absent.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error = "EGL offers no surfaceless platform";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "eglGetPlatformDisplayEXT is missing";
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        error = "the surfaceless EGL display did not start";
        return nullptr;
    }
    std::unique_ptr<EGLHeadlessContext> context(new EGLHeadlessContext());
    context->mDisplay = display;
    // The bound API belongs to the thread and starts as OpenGL ES, so it is set before
    // eglCreateContext.
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context") ||
        eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = "EGL cannot make desktop OpenGL contexts without a surface";
        return nullptr;
    }
    // Surface type 0 asks for no kind of surface; left out, it would default to window support.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // A search that matches nothing still succeeds, hence the count.
    if (eglChooseConfig(display, configAttributes, &config, 1, &configs) != EGL_TRUE || configs < 1) {
        error = "EGL has no OpenGL configuration";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    context->mContext = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context->mContext == EGL_NO_CONTEXT) {
        error = "EGL made no OpenGL 3.3 core context";
        return nullptr;
    }
    if (!context->MakeCurrent()) {
        error = "the OpenGL context could not be made current";
        return nullptr;
    }
    return context;
}

EGLHeadlessContext::~EGLHeadlessContext()
{
    if (mDisplay == nullptr) {
        return;
    }
    // A context that is still current is only marked for deletion, so it is released first.
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (mContext != nullptr) {
        eglDestroyContext(mDisplay, mContext);
    }
    // The display stays initialised: it is shared by the process, and
    // terminating it unloads the driver, so the next context starts slowly.
    eglReleaseThread();
}

bool EGLHeadlessContext::MakeCurrent()
{
    if (eglGetCurrentContext() == mContext) {
        return true;
    }
    return eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext) == EGL_TRUE;
}

} // namespace KS
