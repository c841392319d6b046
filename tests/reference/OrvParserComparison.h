// The component's parser, reply walk and decimal conversions held against
// the straightforward ones of OrvReferenceParser.h on one input. Each check
// returns an empty text when both give the same result, bit for bit, and
// otherwise the first difference. Shared by the sameness tests (both
// builds) and the differential fuzz target; no test framework here.
#pragma once

#include "tests/support/COrvEventLogProbe.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orv::reference {

// ParseElogMsg of both on text: every field, the presence of the argument
// block, each argument's kind and value (a float by its bits, a string by
// its length and characters). Then each of the three finders of both with
// every key of a record text, at the parser's own buffer sizes and at tiny
// ones: the result and every character of the value buffer.
std::wstring CompareRecordParse(COrvEventLogProbe* parser, const std::wstring& text);

// The same with only the finder cases listed, each an index below
// FinderCaseCount() (a finder, a key and a buffer size): the fuzz target
// checks a few per input.
std::wstring CompareRecordParse(COrvEventLogProbe* parser, const std::wstring& text,
                                const std::vector<std::size_t>& finderCases);
std::size_t FinderCaseCount();

// The decimal conversions of both on text: the unsigned and signed plain
// number readers (also bounded at several places, against the text cut
// there), and the "%ld" and "%f" argument scans (result and value, a float
// by its bits).
std::wstring CompareDecimals(const std::wstring& text);

// UnpackEnumEvents of a new accessor on reply (any characters, embedded
// NULs included) against the straightforward walk: the HRESULT, the error
// text's message, the retrieval record and every record of the enumerator.
std::wstring CompareReplyUnpack(const std::wstring& reply);

// A printable form of a text for failure messages: control and non-ASCII
// characters as \x{...}.
std::string Printable(const std::wstring& text, std::size_t maxChars = 400);

}  // namespace orv::reference
