// clipnest-host: started by the browser extension to hand over one captured page. It
// ignores its arguments and always exits with status 0; the outcome is on standard error.
#include "capturehost/ClipnestHost.h"

int main()
{
    _CClipnestHost::prepareProcess();
    try {
        (void)_CClipnestHost(_CClipnestHost::systemSeams()).run();
    } catch (...) {
        // Nothing to report to: the browser only reads the exit status, which stays 0.
    }
    return 0;
}
