' Reading an event log from VBScript: counting its events, reading every
' event once in batches with For Each, resuming at a saved Position, the
' newest events, a table for a spreadsheet, the text of a failure, clearing.
' Run it with cscript //nologo read_events.vbs. The tests run it against the
' simulator with ORVSIM_HISTORY=250 (a new log holds events 1 to 250) and
' ORVSIM_FAULTS=item=BufSize,kind=fail,hr=0x80040998,after=1,text=controller
' link down (the second BufferSize request fails); it checks what it shows
' and ends with "PASS read_events.vbs" when every check holds.
Option Explicit

Dim failures : failures = 0
Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAIL: " & what
        failures = failures + 1
    End If
End Sub

Const LogUrl = "/plant1/EVENTLOGS/1"
Dim reader : Set reader = CreateObject("OrvEventLog.Reader")
reader.Open LogUrl
Dim total : total = reader.Count
WScript.Echo reader.Url & ": " & total & " events, buffer size " & reader.BufferSize
Check total = 250, "the log holds 250 events, not " & total

' Every event once, oldest first, in batches of at most 64, until the last.
Dim events, ev, expected, batches
expected = 1
batches = 0
Do
    Set events = reader.Read(64)
    batches = batches + 1
    For Each ev In events
        Check ev.Sequence = expected, "event " & expected & " comes next, not " & ev.Sequence
        expected = expected + 1
    Next
Loop Until events.Last
WScript.Echo "read " & (expected - 1) & " events in " & batches & " batches, up to " & reader.Position
Check expected - 1 = total And batches = 4, "250 events in 4 batches"
Check reader.Position = 250, "Position is the last event read"
Set events = reader.Read()
Check events.Count = 0 And events.Last, "nothing is new"

' A later run resumes where an earlier one stopped.
Dim later : Set later = CreateObject("OrvEventLog.Reader")
later.Open LogUrl
later.Position = 240
Set events = later.Read()
WScript.Echo "after 240: " & events.Count & " events, " & events(1).Sequence & " to " & events(events.Count).Sequence
Check events.Count = 10 And events(1).Sequence = 241 And events.Item(10).Sequence = 250, _
      "the events after 240 are 241 to 250"

' The newest first; Position stays where it is.
Set events = reader.ReadNewest(3)
Set ev = events(1)
WScript.Echo "newest: " & ev.TimeText & " " & ev.TypeName & " " & ev.Sequence & " " & _
             ev.Domain & " " & ev.Number & ", " & ev.ArgumentCount & " arguments"
Check events.Count = 3 And ev.Sequence = 250 And events(3).Sequence = 248, "the newest are 250 to 248"
Check reader.Position = 250, "ReadNewest leaves Position alone"
Dim stamp : Set stamp = New RegExp
stamp.Pattern = "^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$"
Check stamp.Test(ev.TimeText), "TimeText is ISO 8601 UTC: " & ev.TimeText
Check Year(ev.Time) = CInt(Left(ev.TimeText, 4)) And Second(ev.Time) = CInt(Mid(ev.TimeText, 18, 2)), _
      "Time and TimeText are the same moment"
Dim i, arguments
For Each ev In events
    arguments = ev.Arguments
    Check LBound(arguments) = 0 And UBound(arguments) = ev.ArgumentCount - 1, "Arguments is 0-based"
    For i = 0 To ev.ArgumentCount - 1
        Check ev.Argument(i) = arguments(i), "Argument(" & i & ") of event " & ev.Sequence
    Next
Next

' A table: a row per event, the columns Time, TypeName, Sequence, Domain,
' Number and then one per argument. Excel fills a sheet with it at once:
' sheet.Range("A1").Resize(rows, columns).Value = table
later.Position = 0
Dim table : table = later.ReadTable(20)
Dim rows : rows = UBound(table, 1) - LBound(table, 1) + 1
Dim columns : columns = UBound(table, 2) - LBound(table, 2) + 1
WScript.Echo "table: " & rows & " rows, " & columns & " columns"
later.Position = 0
Set events = later.Read(20)
Dim widest : widest = 0
For Each ev In events
    If ev.ArgumentCount > widest Then widest = ev.ArgumentCount
Next
Check rows = 20 And columns = 5 + widest, "20 rows of 5 + " & widest & " columns"
Dim row, column, cell
For row = 0 To rows - 1
    Set ev = events(row + 1)
    Check table(LBound(table, 1) + row, LBound(table, 2)) = ev.Time, "row " & row & ": Time"
    Check table(LBound(table, 1) + row, LBound(table, 2) + 1) = ev.TypeName, "row " & row & ": TypeName"
    Check table(LBound(table, 1) + row, LBound(table, 2) + 2) = ev.Sequence, "row " & row & ": Sequence"
    Check table(LBound(table, 1) + row, LBound(table, 2) + 3) = ev.Domain, "row " & row & ": Domain"
    Check table(LBound(table, 1) + row, LBound(table, 2) + 4) = ev.Number, "row " & row & ": Number"
    For column = 0 To widest - 1
        cell = table(LBound(table, 1) + row, LBound(table, 2) + 5 + column)
        If column < ev.ArgumentCount Then
            Check cell = ev.Argument(column), "row " & row & ": argument " & column
        Else
            Check IsEmpty(cell), "row " & row & ": no argument " & column
        End If
    Next
Next
later.Position = 250
Check IsEmpty(later.ReadTable()), "a table of nothing new is Empty"

' A failure raises an error with the component's text, which ends with
' the place in its source. The logs root is not a log; the second
' BufferSize request fails by the fault plan.
Dim text : Set text = New RegExp
Dim bad : Set bad = CreateObject("OrvEventLog.Reader")
Dim number, source, description, size
On Error Resume Next
bad.Open "/plant1/EVENTLOGS"
number = Err.Number : source = Err.Source : description = Err.Description
On Error GoTo 0
WScript.Echo "Open failed: 0x" & Hex(number) & " " & source & ": " & description
Check number = &H80070057, "a bad URL fails with E_INVALIDARG"
Check source = "OrvEventLog.Reader", "the error's source"
text.Pattern = "^OrvEventLog::Init - Bad Url:OrvEventLogImpl\.cpp\[\d+\]; $"
Check text.Test(description), "the text of a bad URL"
On Error Resume Next
size = reader.BufferSize
number = Err.Number : description = Err.Description
On Error GoTo 0
WScript.Echo "BufferSize failed: 0x" & Hex(number) & " " & description
Check number = &H80040998, "the injected failure's number"
text.Pattern = "^controller link downOrvEventLogImpl\.cpp\[\d+\]; $"
Check text.Test(description), "the injected failure's text"

reader.Clear
WScript.Echo "cleared: " & reader.Count & " events"
Check reader.Count = 0, "Clear empties the log"

If failures > 0 Then
    WScript.Echo failures & " checks failed"
    WScript.Quit 1
End If
WScript.Echo "PASS read_events.vbs"
