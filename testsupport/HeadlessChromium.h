// A real headless Chromium for the browser tests: it loads the test extension of
// capturehost/tests/browser-extension/, which sends pages by native messaging to the
// capture host registered for the home it runs with, and reports each answer on its
// console.
#pragma once

#include <string>
#include <vector>

namespace tarnel_test {

// One captured page as the extension sends it.
struct CapturePage
{
    std::string sTitle;
    std::string sUrl;
    std::string sHtml; // UTF-8
};

// The message Chromium hands the host for a page, byte for byte: the extension's object
// {title, url, html} as JSON.stringify writes it (no spaces, keys in that order, only quotes,
// backslashes and control characters escaped, everything else as UTF-8).
std::string capturePageJson(const CapturePage& xPage);

// The pages the browser tests send, in batches: the pages of a batch are sent at once. A
// plain page; two at once; a page of 4.7 MB; a title with non-ASCII letters, quotes, a
// backslash and an emoji, a note with a tab, a line break, "</script>" and U+2028.
std::vector<std::vector<CapturePage>> browserCapturePages();

// The id Chromium gives the test extension (from the key in its manifest).
inline constexpr const char* c_szTestExtensionId = "mpbfmhnhjconffkomijegjolpllmdpoh";

struct ChromiumCaptureRun
{
    enum class Outcome {
        Sent,       // the extension sent every page and had every answer
        NoChromium, // no chromium on the PATH
        CannotRun,  // Chromium ended before the extension ran
        NotSent,    // the extension did not get through its pages in time
    };
    Outcome eOutcome = Outcome::NotSent;
    std::string sWhy;                  // what happened, for a skip or a failure
    std::vector<std::string> vConsole; // the extension's console lines, in order
};

// Runs Debian's chromium headless with the home sHome and its default profile folder
// sHome/.config/chromium (new, apart from the host manifests clipnest-register put there),
// loads a copy of the extension in sExtensionSource made in sWorkDir with the batches as its
// captures.json, and waits until the extension has sent every page (at most nTimeoutMs).
// Chromium is then ended with everything it started.
ChromiumCaptureRun sendFromChromium(const std::string& sHome, const std::string& sExtensionSource,
                                    const std::string& sWorkDir,
                                    const std::vector<std::vector<CapturePage>>& vBatches,
                                    int nTimeoutMs = 120000);

} // namespace tarnel_test
