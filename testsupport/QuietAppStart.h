// What Qt allocates while its application object starts is left out of the leak check of the
// sanitizer builds: the offscreen platform keeps its screen until exit. Without this, every
// test process had that report symbolized to match it against the suppressions (cmake/lsan.supp,
// still the fallback), half the start of a sanitized test program.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <memory>

namespace tarnel_test {

// Makes the application object (QApplication, QGuiApplication) with the leak check paused in
// this thread while it starts.
template <class TApp> std::unique_ptr<TApp> makeQuietApp(int& argc, char** argv)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    auto pApp = std::make_unique<TApp>(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return pApp;
}

} // namespace tarnel_test
