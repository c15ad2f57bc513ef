/*
 * Drives a real headless Chromium with a small test extension and reports whether its captures got
 * through. The pages to send are written as JSON into a copy of the extension, and Chromium is
 * started on that copy with its own profile. The two sides share no other channel: the extension's
 * console lines, picked out of Chromium's log, say how the sending went. The outcome is then
 * chosen from the last such line and from whether Chromium had closed its output.
 */
#include "testsupport/HeadlessChromium.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnel_test {

namespace {

// A JSON string as JSON.stringify writes it.
std::string jsonString(const std::string& sText)
{
    std::string sOut = "\"";
    for (const char c : sText) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // control characters below; as unsigned it is copied unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            sOut += "\\\"";
            break;
        case '\\':
            sOut += "\\\\";
            break;
        case '\b':
            sOut += "\\b";
            break;
        case '\f':
            sOut += "\\f";
            break;
        case '\n':
            sOut += "\\n";
            break;
        case '\r':
            sOut += "\\r";
            break;
        case '\t':
            sOut += "\\t";
            break;
        default:
            if (u < 0x20) {
                char aEsc[8];
                std::snprintf(aEsc, sizeof aEsc, "\\u%04x", u);
                sOut += aEsc;
            } else {
                sOut += c;
            }
        }
    }
    return sOut + "\"";
}

// The console lines of the extension in Chromium's log: the text between the quotes of
// `...:INFO:CONSOLE:<n>] "<text>", source: chrome-extension://<id>/...`.
std::vector<std::string> consoleLines(const std::string& sOutput)
{
    const std::string sSource = std::string("\", source: chrome-extension://") + c_szTestExtensionId + "/";
    std::vector<std::string> vLines;
    std::size_t nStart = 0;
    while (nStart < sOutput.size()) {
        std::size_t nEnd = sOutput.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = sOutput.size();
        const std::string sLine = sOutput.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        const std::size_t nTag = sLine.find(":INFO:CONSOLE");
        const std::size_t nText = nTag == std::string::npos ? nTag : sLine.find("] \"", nTag);
        // Searched from the end of the line, because the text itself may hold quotes. A line still
        // being written has no source part yet and is passed over until more output arrives.
        const std::size_t nSource = sLine.rfind(sSource);
        if (nText != std::string::npos && nSource != std::string::npos && nSource > nText)
            vLines.push_back(sLine.substr(nText + 3, nSource - nText - 3));
    }
    return vLines;
}

// A failure ends the wait as well, so that a run that went wrong does not last until the timeout;
// sendFromChromium tells the two apart afterwards.
bool sentAll(const std::string& sOutput)
{
    for (const std::string& sLine : consoleLines(sOutput)) {
        if (sLine.rfind("captures sent: ", 0) == 0 || sLine.rfind("captures failed: ", 0) == 0)
            return true;
    }
    return false;
}

// The last lines of Chromium's output, for a message.
std::string tail(const std::string& sOutput)
{
    const std::size_t nKeep = 2000;
    return sOutput.size() <= nKeep ? sOutput : "..." + sOutput.substr(sOutput.size() - nKeep);
}

} // namespace

std::string capturePageJson(const CapturePage& xPage)
{
    return "{\"title\":" + jsonString(xPage.sTitle) + ",\"url\":" + jsonString(xPage.sUrl) +
           ",\"html\":" + jsonString(xPage.sHtml) + "}";
}

std::vector<std::vector<CapturePage>> browserCapturePages()
{
    // The size is tested before a paragraph is added, so the page ends a little over 4,700,000
    // bytes. The last batch gathers what escaping can break: quotes, a backslash, control
    // characters, a closing script tag, U+2028 and characters of two to four UTF-8 bytes.
    std::string sLong = "<html><body>";
    for (int i = 0; sLong.size() < 4700000; ++i)
        sLong += "<p>Line " + std::to_string(i) + ": caf\xC3\xA9, \"quoted\" &amp; more</p>\n";
    sLong += "</body></html>";
    return {
        {{"A plain page", "https://example.org/plain", "<p>A plain page.</p>"}},
        {{"First of two", "https://example.org/two#1", "<p>One</p>"},
         {"Second of two", "https://example.org/two#2", "<p>Two</p>"}},
        {{"A long page", "https://example.org/long", sLong}},
        {{"Caf\xC3\xA9 \"Zoë\" back\\slash \xF0\x9F\x98\x80 \xCE\x94 \xE6\x97\xA5\xE6\x9C\xAC",
          "https://example.org/caf%C3%A9?q=%22x%22",
          "<p>Tab\there, a line\nbreak, </script> and \xE2\x80\xA8 end</p>"}},
    };
}

// Both folders should be absolute paths: Chromium starts in sWorkDir, and a relative path in its
// arguments would be looked up from there. nTimeoutMs limits only the wait for the extension's
// report.
ChromiumCaptureRun sendFromChromium(const std::string& sHome, const std::string& sExtensionSource,
                                    const std::string& sWorkDir,
                                    const std::vector<std::vector<CapturePage>>& vBatches, int nTimeoutMs)
{
    ChromiumCaptureRun xRun;
    const std::string sChromium = ChildProcess::findOnPath("chromium");
    if (sChromium.empty()) {
        xRun.eOutcome = ChromiumCaptureRun::Outcome::NoChromium;
        xRun.sWhy = "chromium is not installed (scripts/install-deps.sh installs it)";
        return xRun;
    }

    const std::string sExtension = sWorkDir + "/extension";
    std::string sCaptures = "[";
    for (const std::vector<CapturePage>& vBatch : vBatches) {
        // Only the opening bracket is there before the first batch, hence the size test. Batches
        // of one and two pages give [[a],[b,c]].
        sCaptures += sCaptures.size() > 1 ? ",[" : "[";
        for (std::size_t i = 0; i < vBatch.size(); ++i)
            sCaptures += (i ? "," : "") + capturePageJson(vBatch[i]);
        sCaptures += "]";
    }
    sCaptures += "]";
    // mkdir fails when the folder already exists, so a work folder serves for one run. On failure
    // only sWhy is set, and eOutcome keeps its initial value.
    if (::mkdir(sExtension.c_str(), 0700) != 0 ||
        !writeFileBytes(sExtension + "/manifest.json", readFileBytes(sExtensionSource + "/manifest.json")) ||
        !writeFileBytes(sExtension + "/worker.js", readFileBytes(sExtensionSource + "/worker.js")) ||
        !writeFileBytes(sExtension + "/captures.json", sCaptures)) {
        xRun.sWhy = "could not copy the test extension into " + sExtension;
        return xRun;
    }

    // The new headless mode, which runs extensions; a profile of its own that starts
    // nothing on the network. Chromium's sandbox cannot start as root.
    std::vector<std::string> vArgs = {
        sChromium,
        "--headless=new",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + sHome + "/.config/chromium",
        "--enable-logging=stderr",
        "--v=0",
        "--load-extension=" + sExtension,
        "--disable-extensions-except=" + sExtension,
    };
    if (::geteuid() == 0)
        vArgs.push_back("--no-sandbox");
    vArgs.push_back("about:blank");

    ChildProcess xChromium;
    // The two names without a value are removed from the environment, so that configuration
    // folders set for the caller do not reach this Chromium.
    if (!xChromium.start(vArgs, {"HOME=" + sHome, "XDG_CONFIG_HOME", "CHROME_CONFIG_HOME"}, sWorkDir)) {
        xRun.eOutcome = ChromiumCaptureRun::Outcome::CannotRun;
        xRun.sWhy = sChromium + " could not be started";
        return xRun;
    }
    const bool bSent = xChromium.waitForOutput(sentAll, nTimeoutMs);
    // Read before Chromium is waited for or killed, since it must tell why the wait above stopped.
    const bool bEnded = xChromium.outputEnded();
    if (bEnded)
        (void)xChromium.waitForExit(10000);
    else
        xChromium.kill();
    xRun.vConsole = consoleLines(xChromium.output());
    // The last line decides: bSent is also true after a failure.
    if (bSent && !xRun.vConsole.empty() && xRun.vConsole.back().rfind("captures sent: ", 0) == 0) {
        xRun.eOutcome = ChromiumCaptureRun::Outcome::Sent;
        return xRun;
    }
    // No console line at all from an ended Chromium means the extension never reported, so the run
    // says nothing about sending. With a line, or after a timeout, it counts as NotSent.
    if (bEnded && xRun.vConsole.empty()) {
        xRun.eOutcome = ChromiumCaptureRun::Outcome::CannotRun;
        xRun.sWhy = sChromium + " ended (" + xChromium.howItEnded() + ") before the test extension ran:\n" +
                    tail(xChromium.output());
        return xRun;
    }
    xRun.eOutcome = ChromiumCaptureRun::Outcome::NotSent;
    xRun.sWhy = std::string("the test extension did not send every page ") +
                (bEnded ? "before Chromium ended (" + xChromium.howItEnded() + ")" : "in time") + ":\n" +
                tail(xChromium.output());
    return xRun;
}

} // namespace tarnel_test
