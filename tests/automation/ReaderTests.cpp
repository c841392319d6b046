// The reader, late-bound: every member of Reader, Events and Event through
// GetIDsOfNames and Invoke, optional arguments left out, the default member
// and the enumerator, against a log of the simulator.
#include "AutomationFixture.h"
#include "OrvEventLogAuto_idl.h"

#include <string>
#include <vector>

namespace autotest {
namespace {

using Reader = ReaderTest;

// Count and BufferSize are asked of the log at each call and not remembered from Open. The test
// shrinks the log under an open reader to show it.
TEST_F(Reader, OpenBindsOneLogAndUrlCountAndBufferSizeAskIt) {
    // Before Open there is no log, and Url answers with empty text instead of failing.
    EXPECT_EQ(L"", Get(reader.get(), L"Url").Text());
    OpenReader();
    EXPECT_EQ(url, Get(reader.get(), L"Url").Text());
    EXPECT_EQ(300, Get(reader.get(), L"Count").Long());
    EXPECT_EQ(1000, Get(reader.get(), L"BufferSize").Long());
    Post(1);
    // The log holds 301 events by now, so a capacity of 200 drops the oldest 101 and brings both
    // numbers to 200.
    SetCapacity(200);
    EXPECT_EQ(200, Get(reader.get(), L"Count").Long());
    EXPECT_EQ(200, Get(reader.get(), L"BufferSize").Long());
    // Nothing was read, so the place is still 0, before the oldest event.
    EXPECT_EQ(0, Get(reader.get(), L"Position").Long());
}

TEST_F(Reader, ReadWalksTheLogOldestFirstInBatchesUntilLast) {
    OpenReader();
    struct Step {
        std::initializer_list<Arg> maxCount;  // empty: left out, 100
        LONG first, last;
        bool isLast;
    };
    // The steps use up the 300 events exactly: 100 by the default, then 150, then the 50 that are
    // left although 100 are asked for. Last is true only for the batch that reaches the newest
    // event.
    const Step steps[] = {{{}, 1, 100, false}, {{150}, 101, 250, false}, {{100}, 251, 300, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.first);
        const Outcome read = Call(reader.get(), L"Read", step.maxCount);
        ASSERT_EQ(S_OK, read.hr);
        OrvComPtr<IDispatch> events = read.Object();
        // Both ends belong to the batch: 101 to 250 makes 250 - 101 + 1 = 150 events.
        EXPECT_EQ(step.last - step.first + 1, Get(events.get(), L"Count").Long());
        EXPECT_EQ(Range(step.first, step.last), SequencesOf(events.get()));
        EXPECT_EQ(step.isLast, Get(events.get(), L"Last").Bool());
        EXPECT_EQ(0, Get(events.get(), L"Lost").Long());
        // Position is the number of the last event handed out and not of the next one: after the
        // batch 101 to 250 it is 250.
        EXPECT_EQ(step.last, Get(reader.get(), L"Position").Long());
    }
    // Nothing new: an empty batch, the place kept.
    OrvComPtr<IDispatch> none = Call(reader.get(), L"Read").Object();
    EXPECT_EQ(0, Get(none.get(), L"Count").Long());
    EXPECT_TRUE(Get(none.get(), L"Last").Bool());
    EXPECT_TRUE(SequencesOf(none.get()).empty());
    EXPECT_EQ(300, Get(reader.get(), L"Position").Long());
    // A new event is the next one read.
    const ULONG posted = Post(42);
    OrvComPtr<IDispatch> next = Call(reader.get(), L"Read").Object();
    // The empty read left the place at 300, so the event just posted comes alone, with nothing
    // repeated before it.
    EXPECT_EQ(std::vector<LONG>{static_cast<LONG>(posted)}, SequencesOf(next.get()));
}

// Reading starts at event 1, so index and sequence number agree in this batch: item 2 must have
// sequence 2. An index counted from 0 would give 3.
TEST_F(Reader, ItemIsTheOneBasedDefaultMember) {
    OpenReader();
    OrvComPtr<IDispatch> events = Call(reader.get(), L"Read", {5}).Object();
    ASSERT_TRUE(events);
    // events(2) in a script: DISPID_VALUE with the index.
    const Outcome second = InvokeId(events.get(), DISPID_VALUE,
                                    DISPATCH_METHOD | DISPATCH_PROPERTYGET, {2});
    ASSERT_EQ(S_OK, second.hr);
    EXPECT_EQ(2, Get(second.Object().get(), L"Sequence").Long());
    // Five events were read, so index 5 is the last valid one and shows that the upper end is
    // included.
    EXPECT_EQ(5, Get(Get(events.get(), L"Item", {5}).Object().get(), L"Sequence").Long());
    // Automation fixes both ids: a host calls DISPID_VALUE where a script names no member, and
    // asks for DISPID_NEWENUM to run a For Each loop.
    EXPECT_EQ(DISPID_VALUE, IdOf(events.get(), L"Item"));
    EXPECT_EQ(DISPID_NEWENUM, IdOf(events.get(), L"_NewEnum"));
}

TEST_F(Reader, ANamedArgumentIsFoundByItsName) {
    // r.Read MaxCount:=4, as VBA and PowerShell pass it.
    OpenReader();
    // GetIDsOfNames wants the member's name first and its parameters' names after it, and fills
    // ids in the same order. The casts are needed because the parameter type is not const.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Read"), const_cast<LPOLESTR>(L"MaxCount")};
    DISPID ids[2] = {};
    ASSERT_EQ(S_OK, reader->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids));
    // The number is part of the interface: a client that has it compiled in would reach another
    // member if it changed.
    EXPECT_EQ(6, ids[0]);
    VARIANT count;
    V_VT(&count) = VT_I4;
    V_I4(&count) = 4;
    // One argument in all, and that one is named: ids[1] says which parameter the value is for, so
    // its place in the array does not matter.
    DISPPARAMS params = {&count, &ids[1], 1, 1};
    Outcome read;
    read.hr = reader->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                             &read.value, nullptr, nullptr);
    ASSERT_EQ(S_OK, read.hr);
    EXPECT_EQ(Range(1, 4), SequencesOf(read.Object().get()));
}

TEST_F(Reader, PositionSetResumesWhereAnEarlierRunStopped) {
    OpenReader();
    // Position names the last event already read, so after 295 the next read starts at 296.
    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 295).hr);
    EXPECT_EQ(295, Get(reader.get(), L"Position").Long());
    EXPECT_EQ(Range(296, 300), SequencesOf(Call(reader.get(), L"Read").Object().get()));

    // Another reader, as the next run of a script, takes up the same place.
    OrvComPtr<IDispatch> later = NewReader();
    ASSERT_EQ(S_OK, Call(later.get(), L"Open", {url.c_str()}).hr);
    ASSERT_EQ(S_OK, Put(later.get(), L"Position", 298).hr);
    // The first reader has already read up to 300, yet 299 and 300 still come here: the place
    // belongs to each reader and not to the log.
    EXPECT_EQ(Range(299, 300), SequencesOf(Call(later.get(), L"Read", {10}).Object().get()));
    // 0 is before the oldest event.
    ASSERT_EQ(S_OK, Put(later.get(), L"Position", 0).hr);
    EXPECT_EQ(Range(1, 3), SequencesOf(Call(later.get(), L"Read", {3}).Object().get()));
}

TEST_F(Reader, ReadNewestGivesTheNewestFirstAndLeavesPositionAlone) {
    OpenReader();
    // 7 is neither the starting place nor a number that ReadNewest returns below, so a change of
    // Position would show.
    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 7).hr);
    // Left out, the count is 10 here and not 100 as for Read: 300 down to 291.
    EXPECT_EQ(Range(300, 291), SequencesOf(Call(reader.get(), L"ReadNewest").Object().get()));
    OrvComPtr<IDispatch> three = Call(reader.get(), L"ReadNewest", {3}).Object();
    EXPECT_EQ(Range(300, 298), SequencesOf(three.get()));
    // Last is about the direction of reading: three events from the newest end leave 297 older
    // ones unread, so it is false.
    EXPECT_FALSE(Get(three.get(), L"Last").Bool());
    EXPECT_EQ(7, Get(reader.get(), L"Position").Long());
    // 1000 is more than the 300 events there are, so this batch reaches the oldest one and Last is
    // true.
    EXPECT_TRUE(Get(Call(reader.get(), L"ReadNewest", {1000}).Object().get(), L"Last").Bool());
}

TEST_F(Reader, EventMembersCarryTheRecordsValues) {
    OpenReader();
    // Clear removes the events but numbering goes on, so the two posts below become 301 and 302,
    // just after the Position of 300 set further down.
    ASSERT_EQ(S_OK, Call(reader.get(), L"Clear").hr);
    VARIANT f;
    V_VT(&f) = VT_R4;
    V_R4(&f) = 0.1f;
    // Three arguments of different types, a float, an integer and a text, since each has its own
    // way into a VARIANT.
    const ULONG sequence = Post(10002, {Arg::Raw(f), 3, L"two words"});
    const ULONG bare = Post(10003);
    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 300).hr);
    OrvComPtr<IDispatch> events = Call(reader.get(), L"Read").Object();
    // The items fetched below exist only if both events came, so the test stops here otherwise.
    ASSERT_EQ(2, Get(events.get(), L"Count").Long());
    OrvComPtr<IDispatch> event = Get(events.get(), L"Item", {1}).Object();

    EXPECT_EQ(static_cast<LONG>(sequence), Get(event.get(), L"Sequence").Long());
    const Outcome time = Get(event.get(), L"Time");
    // The type comes first because V_DATE reads the union whatever it holds. A DATE counts days,
    // with 1970-01-01 as day 25569, so the expected value is 25569 + 11574.074 = 37143.074. The
    // tolerance of 1e-9 days is about 0.09 milliseconds.
    ASSERT_EQ(VT_DATE, V_VT(&time.value));
    // 1000000000 seconds after 1970: 2001-09-09 01:46:40 UTC.
    EXPECT_NEAR(25569.0 + 1000000000.0 / 86400.0, V_DATE(&time.value), 1e-9);
    EXPECT_EQ(L"2001-09-09T01:46:40Z", Get(event.get(), L"TimeText").Text());
    EXPECT_EQ(2, Get(event.get(), L"Type").Long());
    EXPECT_EQ(L"warning", Get(event.get(), L"TypeName").Text());
    EXPECT_EQ(7, Get(event.get(), L"Domain").Long());
    EXPECT_EQ(10002, Get(event.get(), L"Number").Long());
    // Argument counts from 0, so the three are 0, 1 and 2, while Item of the batch counts from 1.
    EXPECT_EQ(3, Get(event.get(), L"ArgumentCount").Long());

    // The float reads as the number it was written as, not as its binary
    // neighbour 0.100000001490116.
    EXPECT_EQ(0.1, Get(event.get(), L"Argument", {0}).Double());
    const Outcome second = Get(event.get(), L"Argument", {1});
    // An integer argument keeps its type and is not widened to a Double.
    EXPECT_EQ(VT_I4, V_VT(&second.value));
    EXPECT_EQ(3, second.Long());
    EXPECT_EQ(L"two words", Get(event.get(), L"Argument", {2}).Text());

    const Outcome all = Get(event.get(), L"Arguments");
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, V_VT(&all.value));
    // -1 is neither of the expected bounds, so a call that fails and leaves the variable alone is
    // noticed in the comparisons.
    LONG lower = -1;
    LONG upper = -1;
    SafeArrayGetLBound(V_ARRAY(&all.value), 1, &lower);
    SafeArrayGetUBound(V_ARRAY(&all.value), 1, &upper);
    EXPECT_EQ(0, lower);
    EXPECT_EQ(2, upper);
    LONG index = 2;
    VARIANT text;
    VariantInit(&text);
    ASSERT_EQ(S_OK, SafeArrayGetElement(V_ARRAY(&all.value), &index, &text));
    EXPECT_EQ(std::wstring(L"two words"), V_BSTR(&text));
    // SafeArrayGetElement gave a copy with a string of its own, which the array does not free.
    VariantClear(&text);

    // No arguments: an empty array.
    OrvComPtr<IDispatch> plain = Get(events.get(), L"Item", {2}).Object();
    EXPECT_EQ(static_cast<LONG>(bare), Get(plain.get(), L"Sequence").Long());
    EXPECT_EQ(0, Get(plain.get(), L"ArgumentCount").Long());
    const Outcome none = Get(plain.get(), L"Arguments");
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, V_VT(&none.value));
    // An array without elements has an upper bound one below its lower bound. The element count
    // says the same directly.
    EXPECT_EQ(0u, V_ARRAY(&none.value)->rgsabound[0].cElements);
}

TEST_F(Reader, TypeNamesAreOrvlogsWords) {
    OpenReader();
    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 300).hr);
    OrvBstr log = OrvBstr::Copy(url.c_str());
    // The types are posted through control in the order of their numbers, so they must come back
    // as 1, 2, 3.
    for (OrvElogType type : {ElogStateChange, ElogWarning, ElogError}) {
        ASSERT_EQ(S_OK, control->PostEvent(log.get(), type, 1, 1, 1000000000, 0, nullptr, nullptr));
    }
    std::vector<std::pair<LONG, std::wstring>> seen;
    for (const auto& event : Enumerate(Call(reader.get(), L"Read").Object().get())) {
        seen.emplace_back(Get(event.get(), L"Type").Long(), Get(event.get(), L"TypeName").Text());
    }
    // Number and word are compared as pairs and in order, so two exchanged words fail the test as
    // well as a wrong one.
    const std::vector<std::pair<LONG, std::wstring>> expected = {
        {1, L"state"}, {2, L"warning"}, {3, L"error"}};
    EXPECT_EQ(expected, seen);
}

TEST_F(Reader, ReadTableGivesRowsByColumnsAndMovesPositionOn) {
    OpenReader();
    VARIANT f;
    V_VT(&f) = VT_R4;
    V_R4(&f) = 2.5f;
    // One event with two arguments and one with none: the table must be as wide as the first, 5 +
    // 2 = 7 columns, and still have a place for the second.
    const ULONG first = Post(5, {Arg::Raw(f), L"x"});
    const ULONG second = Post(6);
    // Left out, the count goes through the type library; given, the reader
    // hands its table over itself: the same table either way.
    for (bool countGiven : {false, true}) {
        SCOPED_TRACE(countGiven ? "MaxCount given" : "MaxCount left out");
        // The round before moved Position to the second event. Without setting it back, the second
        // round would find nothing to read.
        ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 300).hr);
        const Outcome table = countGiven ? Call(reader.get(), L"ReadTable", {10})
                                         : Call(reader.get(), L"ReadTable");
        ASSERT_EQ(S_OK, table.hr);
        const Table cells = TableOf(table.value);
        ASSERT_TRUE(cells.array);
        // Counted from 1, as the arrays of Excel's Range.Value; 5 columns and
        // one per argument of the widest event.
        EXPECT_EQ(1, cells.rowLower);
        EXPECT_EQ(2, cells.rowUpper);
        EXPECT_EQ(1, cells.columnLower);
        EXPECT_EQ(7, cells.columnUpper);
        // The row is the first dimension and comes first in the indices, and both count from 1.
        auto cell = [&](LONG row, LONG column) {
            LONG indices[2] = {row, column};
            Outcome value;
            // EXPECT and not ASSERT: an ASSERT returns without a value, which a lambda that
            // returns one does not allow.
            EXPECT_EQ(S_OK, SafeArrayGetElement(cells.array, indices, &value.value));
            return value;
        };
        // The fixed columns are time, type name, sequence number, domain and number. The arguments
        // follow from column 6.
        const Outcome time = cell(1, 1);
        ASSERT_EQ(VT_DATE, V_VT(&time.value));
        EXPECT_NEAR(25569.0 + 1000000000.0 / 86400.0, V_DATE(&time.value), 1e-9);
        EXPECT_EQ(L"warning", cell(1, 2).Text());
        EXPECT_EQ(static_cast<LONG>(first), cell(1, 3).Long());
        EXPECT_EQ(7, cell(1, 4).Long());
        EXPECT_EQ(5, cell(1, 5).Long());
        EXPECT_EQ(2.5, cell(1, 6).Double());
        EXPECT_EQ(L"x", cell(1, 7).Text());
        EXPECT_EQ(static_cast<LONG>(second), cell(2, 3).Long());
        // The second event has no arguments, so its cells below those of the first stay Empty
        // instead of holding 0 or an empty text.
        for (LONG column : {6, 7}) {
            const Outcome missing = cell(2, column);
            EXPECT_EQ(VT_EMPTY, V_VT(&missing.value));
        }
        EXPECT_EQ(static_cast<LONG>(second), Get(reader.get(), L"Position").Long());
    }

    // Nothing new: Empty.
    const Outcome none = Call(reader.get(), L"ReadTable", {10});
    EXPECT_EQ(S_OK, none.hr);
    // The result is no array at all, so a caller must test for Empty before it asks for bounds.
    EXPECT_EQ(VT_EMPTY, V_VT(&none.value));
    // Left out, MaxCount is 100.
    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 0).hr);
    const Table hundred = TableOf(Call(reader.get(), L"ReadTable").value);
    // The log holds 302 events, so it is the default count and not the end of the log that stops
    // the table at row 100.
    EXPECT_EQ(100, hundred.rowUpper);
}

// The forms in which VBScript, JScript, VBA and PowerShell pass a count:
// those the reader takes itself and those it leaves to the type library's
// conversions read the same rows.
TEST_F(Reader, ReadTableTakesItsCountInEveryFormAScriptPassesIt) {
    OpenReader();
    // The forms by reference hold pointers to these variables, so the variables must live as long
    // as forms. A later change to one of them changes what its form passes.
    LONG longVariable = 3;
    SHORT integerVariable = 3;
    VARIANT variantVariable;
    V_VT(&variantVariable) = VT_I2;
    V_I2(&variantVariable) = 3;
    // Builds one VARIANT: type is written first, then set fills the member of the union that
    // belongs to it. The two must match, as nothing checks them here.
    auto of = [](VARTYPE type, auto set) {
        VARIANT value;
        VariantInit(&value);
        V_VT(&value) = type;
        set(value);
        return value;
    };
    // Owns the text that the String form only borrows, so it must outlive forms.
    OrvBstr three = OrvBstr::Copy(L"3");
    const struct {
        const char* form;
        VARIANT count;  // not owned
    } forms[] = {
        {"Long", of(VT_I4, [](VARIANT& v) { V_I4(&v) = 3; })},
        {"Integer", of(VT_I2, [](VARIANT& v) { V_I2(&v) = 3; })},
        {"Long by reference",
         of(VT_BYREF | VT_I4, [&](VARIANT& v) { V_I4REF(&v) = &longVariable; })},
        {"Integer by reference",
         of(VT_BYREF | VT_I2, [&](VARIANT& v) { V_I2REF(&v) = &integerVariable; })},
        {"Variant by reference",
         of(VT_BYREF | VT_VARIANT, [&](VARIANT& v) { V_VARIANTREF(&v) = &variantVariable; })},
        {"Double", of(VT_R8, [](VARIANT& v) { V_R8(&v) = 3.0; })},
        {"String", of(VT_BSTR, [&](VARIANT& v) { V_BSTR(&v) = three.get(); })},
    };
    const DISPID readTable = IdOf(reader.get(), L"ReadTable");
    for (const auto& form : forms) {
        // A host that uses the result in an expression may ask for it with the property get flag,
        // so both flags must run the method.
        for (WORD flags : {WORD(DISPATCH_METHOD), WORD(DISPATCH_PROPERTYGET)}) {
            SCOPED_TRACE(std::string(form.form) + (flags == DISPATCH_METHOD ? ", call" : ", get"));
            // Each form starts from the oldest event, so each must read the events 1 to 3.
            ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 0).hr);
            const Outcome table = InvokeId(reader.get(), readTable, flags, {Arg::Raw(form.count)});
            ASSERT_EQ(S_OK, table.hr);
            const Table cells = TableOf(table.value);
            ASSERT_TRUE(cells.array);
            EXPECT_EQ(3, cells.rowUpper);
            // Row 3, column 3 is the sequence number of the third event, which is 3 when reading
            // starts at 0.
            LONG last[2] = {3, 3};
            Outcome sequence;
            EXPECT_EQ(S_OK, SafeArrayGetElement(cells.array, last, &sequence.value));
            EXPECT_EQ(3, sequence.Long());
            EXPECT_EQ(3, Get(reader.get(), L"Position").Long());
        }
    }

    // A caller that wants no result still moves Position on.
    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 0).hr);
    VARIANT count = forms[0].count;
    // One argument given by its place, so there are no named ones: the second member is null and
    // the last is 0.
    DISPPARAMS params = {&count, nullptr, 1, 0};
    EXPECT_EQ(S_OK, reader->Invoke(readTable, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                   &params, nullptr, nullptr, nullptr));
    EXPECT_EQ(3, Get(reader.get(), L"Position").Long());

    // A bad count by reference is refused as any other, and ReadTable is no
    // property to set.
    longVariable = -1;
    ExpectRaised(InvokeId(reader.get(), readTable, DISPATCH_METHOD, {Arg::Raw(forms[2].count)}),
                 E_INVALIDARG, L"MaxCount -1 is out of range: give a number from 1 to 100000.");
    EXPECT_TRUE(FAILED(InvokeId(reader.get(), readTable, DISPATCH_PROPERTYPUT,
                                {Arg::Raw(forms[0].count)})
                           .hr));
    // Neither of the refused calls moved the place from 3.
    EXPECT_EQ(3, Get(reader.get(), L"Position").Long());
}

TEST_F(Reader, LostCountsEventsOverwrittenSinceTheLastRead) {
    OpenReader();
    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 100).hr);
    SetCapacity(50);  // only 251 to 300 are left
    OrvComPtr<IDispatch> events = Call(reader.get(), L"Read", {10}).Object();
    EXPECT_EQ(Range(251, 260), SequencesOf(events.get()));
    // Position 100 was read last and 251 is the oldest left, so 101 to 250 are missed: 150 events.
    EXPECT_EQ(150, Get(events.get(), L"Lost").Long());
    // The batch reports its own loss and the reader the sum of all its reads. Here the two are
    // still equal.
    EXPECT_EQ(150, Get(reader.get(), L"Lost").Long());
    // Read on without a gap: nothing more is lost.
    EXPECT_EQ(0, Get(Call(reader.get(), L"Read", {10}).Object().get(), L"Lost").Long());
    // From 0, before the oldest, nothing is missed.
    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 0).hr);
    // This read also takes the place on to 300, from which the loss below is counted.
    EXPECT_EQ(0, Get(Call(reader.get(), L"Read").Object().get(), L"Lost").Long());
    // ReadTable counts its losses on the reader.
    for (int i = 0; i < 60; ++i) Post(1);  // 301..360, 311..360 kept
    EXPECT_EQ(S_OK, Call(reader.get(), L"ReadTable").hr);
    // 301 to 310 were overwritten before they were read, 10 events on top of the earlier 150.
    // Setting Position did not start the sum again.
    EXPECT_EQ(160, Get(reader.get(), L"Lost").Long());
}

TEST_F(Reader, ClearEmptiesTheLogAndClearAllEveryLogOfTheController) {
    OpenReader();
    // The last character of the url is the log's number, so replacing it names another log of the
    // same controller.
    const std::wstring sibling = url.substr(0, url.size() - 1) + L"2";
    Post(sibling, 1);
    ASSERT_EQ(S_OK, Call(reader.get(), L"Clear").hr);
    EXPECT_EQ(0, Get(reader.get(), L"Count").Long());
    OrvComPtr<IDispatch> other = NewReader();
    ASSERT_EQ(S_OK, Call(other.get(), L"Open", {sibling.c_str()}).hr);
    // The extra event posted above makes 301 here, so Clear through the first reader left this log
    // alone.
    EXPECT_EQ(301, Get(other.get(), L"Count").Long());
    ASSERT_EQ(S_OK, Call(reader.get(), L"ClearAll").hr);
    // Count asks the log anew, so this reader sees a clear that was ordered through the other one.
    EXPECT_EQ(0, Get(other.get(), L"Count").Long());
    // Numbers go on after a clear.
    EXPECT_EQ(301u, Post(1));
}

TEST_F(Reader, TheVtableReachesTheSameMembers) {
    OrvComPtr<IOrvEventLogReader> early;
    ASSERT_EQ(S_OK, reader.As(IID_IOrvEventLogReader, &early));
    OrvBstr log = OrvBstr::Copy(url.c_str());
    ASSERT_EQ(S_OK, early->Open(log.get()));
    LONG count = 0;
    ASSERT_EQ(S_OK, early->get_Count(&count));
    EXPECT_EQ(300, count);
    OrvComPtr<IDispatch> batch;
    // Batches and items are handed out as IDispatch here too, so a vtable caller asks each for its
    // own interface before it goes on.
    ASSERT_EQ(S_OK, early->Read(4, batch.put()));
    OrvComPtr<IOrvEvents> events;
    ASSERT_EQ(S_OK, batch.As(IID_IOrvEvents, &events));
    ASSERT_EQ(S_OK, events->get_Count(&count));
    EXPECT_EQ(4, count);
    OrvComPtr<IDispatch> item;
    ASSERT_EQ(S_OK, events->get_Item(4, item.put()));
    OrvComPtr<IOrvEvent> event;
    ASSERT_EQ(S_OK, item.As(IID_IOrvEvent, &event));
    LONG sequence = 0;
    ASSERT_EQ(S_OK, event->get_Sequence(&sequence));
    EXPECT_EQ(4, sequence);
    // A vtable caller gets its errors through the thread's error object.
    OrvComPtr<ISupportErrorInfo> supports;
    // By the rules of COM a caller may trust the thread's error object only if the object that
    // failed confirms it for the interface that was called.
    ASSERT_EQ(S_OK, early.As(IID_ISupportErrorInfo, &supports));
    EXPECT_EQ(S_OK, supports->InterfaceSupportsErrorInfo(IID_IOrvEventLogReader));
    EXPECT_EQ(E_INVALIDARG, early->Read(0, batch.put()));
    // Taken directly after the failing call, because a later call on this thread may replace or
    // clear the error object.
    const ErrorObject error = TakeErrorObject();
    ASSERT_TRUE(error.present);
    EXPECT_EQ(L"MaxCount 0 is out of range: give a number from 1 to 100000.", error.description);
}

}  // namespace
}  // namespace autotest
