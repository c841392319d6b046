/*
 * Turns an event into the one-line text that clients read, in two steps that must agree with each
 * other. CheckEvent first refuses what the text could not carry, and FormatRecord then writes the
 * event without checking again. Both get an argument's characters from ValueText, so the lengths
 * that are checked are the lengths that are written.
 */
#include "simulator/OrvSimEvent.h"

#include "simulator/OrvSimText.h"

#include <cmath>

namespace orvsim {

Argument Argument::Float(float value) {
    Argument a;
    a.kind = ElogFloat;
    a.floatValue = value;
    return a;
}

Argument Argument::Long(LONG value) {
    Argument a;
    a.kind = ElogLong;
    a.longValue = value;
    return a;
}

Argument Argument::String(std::wstring value) {
    Argument a;
    a.kind = ElogStr;
    a.text = std::move(value);
    return a;
}

const wchar_t* TypeText(OrvElogType type) {
    switch (type) {
        case ElogStateChange: return L"State Change";
        case ElogWarning: return L"Warning";
        case ElogError: return L"Error";
        // Null marks a type that cannot be posted; CheckEvent uses this as its test, so a new type
        // needs its text here to be accepted.
        default: return nullptr;
    }
}

namespace {

std::wstring ValueText(const Argument& argument) {
    switch (argument.kind) {
        case ElogFloat: return FloatText(argument.floatValue);
        case ElogLong: return SignedDecimal(argument.longValue);
        default: return argument.text;
    }
}

wchar_t KindLetter(OrvElogParamType kind) {
    switch (kind) {
        case ElogFloat: return L'F';
        case ElogLong: return L'L';
        default: return L'S';
    }
}

// A null why is allowed and only drops the reason; the result is E_INVALIDARG either way.
HRESULT Refuse(std::wstring* why, std::wstring text) {
    if (why) *why = L"OrvControllerSim: " + std::move(text);
    return E_INVALIDARG;
}

std::wstring ArgumentName(std::size_t index) { return L"argument " + Decimal(ULONG(index + 1)); }

}  // namespace

// Stops at the first problem, so *why names one cause, and leaves *why alone on success. The time
// stamp is not checked: any ULONG passes.
HRESULT CheckEvent(const Event& event, std::wstring* why) {
    if (!TypeText(event.type)) {
        return Refuse(why, L"event type " + SignedDecimal(LONG(event.type)) +
                               L" cannot be posted; use ElogStateChange, ElogWarning or ElogError");
    }
    if (event.domain > kMaxSignedField) {
        return Refuse(why, L"domain " + Decimal(event.domain) +
                               L" is above 2147483647, which a record text cannot carry");
    }
    if (event.number > kMaxSignedField) {
        return Refuse(why, L"number " + Decimal(event.number) +
                               L" is above 2147483647, which a record text cannot carry");
    }
    if (event.arguments.size() > kMaxArguments) {
        return Refuse(why, Decimal(ULONG(event.arguments.size())) +
                               L" arguments, a record text carries at most 5");
    }
    std::size_t listChars = 0;
    for (std::size_t i = 0; i < event.arguments.size(); ++i) {
        const Argument& argument = event.arguments[i];
        if (argument.kind == ElogFloat && !std::isfinite(argument.floatValue)) {
            return Refuse(why, ArgumentName(i) + L" is not a finite number");
        }
        // This must come before ValueText, which would treat an unknown kind as a string.
        if (argument.kind != ElogFloat && argument.kind != ElogLong && argument.kind != ElogStr) {
            return Refuse(why, ArgumentName(i) + L" has the unknown kind " +
                                   SignedDecimal(LONG(argument.kind)));
        }
        const std::wstring value = ValueText(argument);
        if (argument.kind == ElogStr) {
            for (wchar_t c : value) {
                if (c == L'"') {
                    return Refuse(why, ArgumentName(i) +
                                           L" holds a quotation mark, which ends a value in a "
                                           L"record text");
                }
                if (c == L'\t' || c == L'\0') {
                    return Refuse(why, ArgumentName(i) +
                                           L" holds a tab or a NUL character, which end a record "
                                           L"text");
                }
            }
        }
        if (value.size() > kMaxArgumentChars) {
            return Refuse(why, ArgumentName(i) + L" has " + Decimal(ULONG(value.size())) +
                                   L" characters, at most 254 fit");
        }
        // Counts the list as FormatRecord writes it. The values 2.5, 3 and two words (3, 1 and 9
        // characters) take 5 + 4 + 12 = 21. A lone value can therefore have at most 253
        // characters, because 254 would make a list of 256 and break the limit of 255.
        listChars += value.size() + 2 + (i ? 1 : 0);  // quotation marks and a separator
    }
    if (listChars > kMaxParamListChars) {
        return Refuse(why, L"the argument list takes " + Decimal(ULONG(listChars)) +
                               L" characters, at most 255 fit");
    }
    return S_OK;
}

// The event must have passed CheckEvent: for another type TypeText returns null, which cannot be
// appended to a string. The sequence number comes separately because Event does not hold one.
std::wstring FormatRecord(const Event& event, ULONG sequenceNumber) {
    std::wstring text;
    text.reserve(96);
    text += L"-Type \"";
    text += TypeText(event.type);
    text += L"\" -SQN ";
    text += Decimal(sequenceNumber);
    text += L" -Domain ";
    text += Decimal(event.domain);
    text += L" -Number ";
    text += Decimal(event.number);
    text += L" -TimeStamp ";
    text += Decimal(event.timeStamp);
    if (!event.arguments.empty()) {
        // Each letter is followed by one separator; the last one's blank is
        // also the blank before "-params".
        text += L" -paramType ";
        for (const Argument& argument : event.arguments) {
            text += KindLetter(argument.kind);
            text += L' ';
        }
        text += L"-params ";
        for (std::size_t i = 0; i < event.arguments.size(); ++i) {
            // The blank goes between values only, which the separator count in CheckEvent relies
            // on.
            if (i) text += L' ';
            text += L'"';
            text += ValueText(event.arguments[i]);
            text += L'"';
        }
    }
    return text;
}

}  // namespace orvsim
