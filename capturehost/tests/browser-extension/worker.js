// The browser tests' extension: once installed, sends the pages of captures.json (written
// beside it by the test) to the capture host, batch by batch: the pages of a batch at once,
// the next batch when every answer of the last one came back. Each answer is logged, then
// the count, on the console the test reads.
const c_sHost = 'tarnel.clipnest';

function sendPage(nIndex, xPage) {
    return new Promise(function (resolve) {
        chrome.runtime.sendNativeMessage(c_sHost, xPage, function (xReply) {
            const sError = chrome.runtime.lastError ? chrome.runtime.lastError.message : 'no error';
            console.log('capture ' + nIndex + ': reply ' + JSON.stringify(xReply === undefined ? null : xReply) +
                        ', ' + sError);
            resolve();
        });
    });
}

async function sendAll() {
    let nSent = 0;
    try {
        const vBatches = await (await fetch(chrome.runtime.getURL('captures.json'))).json();
        for (const vBatch of vBatches)
            await Promise.all(vBatch.map(function (xPage) { return sendPage(nSent++, xPage); }));
        console.log('captures sent: ' + nSent);
    } catch (e) {
        console.log('captures failed: ' + e);
    }
}

chrome.runtime.onInstalled.addListener(sendAll);
