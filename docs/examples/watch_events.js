// Watching a log from JScript: the newest events through new Enumerator, a
// failure caught with its text, then new events handed to a function while
// WaitForEvents runs, each once and in order, the events lost to an
// overwrite counted, and nothing after Unsubscribe.
// Run it with cscript //nologo watch_events.js. The tests run it against the
// simulator, whose generator posts 200 events a second into every new log,
// a buffer of 50 (ORVSIM_GENERATE=200, ORVSIM_CAPACITY=50); it checks what
// it shows and ends with "PASS watch_events.js" when every check holds.
var failures = 0;
function check(condition, what) {
    if (!condition) {
        WScript.Echo("FAIL: " + what);
        ++failures;
    }
}

// WScript.Sleep is missing from some script hosts; this one waits without
// delivering anything.
function busy(milliseconds) {
    var until = new Date().getTime() + milliseconds;
    while (new Date().getTime() < until) {}
}

var reader = new ActiveXObject("OrvEventLog.Reader");
try {
    reader.Open("/plant1/EVENTLOGS");
    check(false, "the logs root is not a log");
} catch (e) {
    WScript.Echo("Open failed: " + e.description);
    check(e.number == (0x80070057 | 0), "a bad URL fails with E_INVALIDARG, not " + e.number);
    // The component's text ends with the place in its source.
    check(/^OrvEventLog::Init - Bad Url:OrvEventLogImpl\.cpp\[\d+\]; $/.test(e.description),
          "the text of a bad URL");
}
reader.Open("/plant1/EVENTLOGS/1");

// The newest events, newest first.
var newest = [];
for (var walk = new Enumerator(reader.ReadNewest(5)); !walk.atEnd(); walk.moveNext()) {
    newest.push(walk.item().Sequence);
}
WScript.Echo("newest: " + newest.join(" "));
check(newest.length == 5, "5 of the newest events");
for (var i = 1; i < newest.length; ++i) {
    check(newest[i] == newest[i - 1] - 1, "newest first: " + newest.join(" "));
}

// Each new event goes to the function, during WaitForEvents.
var received = [];
reader.Subscribe(function (event) { received.push(event.Sequence); });
var delivered = 0;
for (var round = 0; round < 50 && received.length < 40; ++round) {
    delivered += reader.WaitForEvents(1000);
}
WScript.Echo("received " + received.length + " events, " + received[0] + " to " +
             received[received.length - 1]);
check(received.length >= 40, "40 new events within 50 rounds");
check(delivered == received.length, "WaitForEvents counts what it delivered");

// Nobody reads for 0.6 seconds: the generator fills the buffer of 50
// twice over, and what it overwrote is counted, not delivered.
busy(600);
for (round = 0; round < 5 && reader.WaitForEvents(200) > 0; ++round) {}
var gaps = 0;
for (i = 1; i < received.length; ++i) {
    check(received[i] > received[i - 1], "in order, each once: " + received[i - 1] + " then " +
          received[i]);
    gaps += received[i] - received[i - 1] - 1;
}
WScript.Echo("lost to the overwrite: " + reader.Lost);
check(reader.Lost > 0, "the pause lost events");
check(gaps == reader.Lost, "Lost counts the gaps: " + gaps + ", not " + reader.Lost);

reader.Unsubscribe();
var before = received.length;
busy(200);
check(reader.WaitForEvents(200) == 0, "nothing is delivered after Unsubscribe");
check(received.length == before, "the function is not called after Unsubscribe");

if (failures > 0) {
    WScript.Echo(failures + " checks failed");
    WScript.Quit(1);
}
WScript.Echo("PASS watch_events.js");
