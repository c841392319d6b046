#include "EnumTestRecords.h"

#include "framework/CAtlModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <optional>

namespace enumtest {

bool ArgumentShape::operator==(const ArgumentShape& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case ElogFloat: return real == o.real;
        case ElogLong: return integer == o.integer;
        case ElogStr: return nullText == o.nullText && text == o.text;
        default: return integer == o.integer;
    }
}

bool RecordShape::operator==(const RecordShape& o) const {
    return sequenceNumber == o.sequenceNumber && type == o.type && id == o.id &&
           number == o.number && eventTime.dwLowDateTime == o.eventTime.dwLowDateTime &&
           eventTime.dwHighDateTime == o.eventTime.dwHighDateTime && arguments == o.arguments &&
           hasArgumentBlock == o.hasArgumentBlock;
}

void PrintTo(const ArgumentShape& a, std::ostream* os) {
    *os << "{kind " << a.kind;
    switch (a.kind) {
        case ElogFloat: *os << " float " << a.real; break;
        case ElogLong: *os << " long " << a.integer; break;
        case ElogStr:
            if (a.nullText) {
                *os << " null string";
            } else {
                *os << " string of " << a.text.size() << " chars \"";
                for (wchar_t c : a.text) *os << (c >= 32 && c < 127 ? static_cast<char>(c) : '?');
                *os << "\"";
            }
            break;
        default: *os << " bits " << a.integer; break;
    }
    *os << "}";
}

void PrintTo(const RecordShape& r, std::ostream* os) {
    *os << "{seq " << r.sequenceNumber << " type " << r.type << " id " << r.id << " number "
        << r.number << " time " << r.eventTime.dwHighDateTime << ":" << r.eventTime.dwLowDateTime
        << (r.hasArgumentBlock ? "" : " no block") << " args [";
    for (const ArgumentShape& a : r.arguments) {
        PrintTo(a, os);
        *os << " ";
    }
    *os << "]}";
}

std::vector<RecordShape> NumberedRecords(std::size_t n, ULONG first) {
    std::vector<RecordShape> shapes;
    for (std::size_t i = 0; i < n; ++i) {
        const ULONG seq = first + static_cast<ULONG>(i);
        RecordShape r{seq};
        r.type = static_cast<OrvElogType>(1 + i % 3);
        r.id = static_cast<ULONG>(i % 4);
        r.number = 10000 + seq;
        r.eventTime = {0x10000000u + seq, 0x01C00000u + static_cast<ULONG>(i)};
        r.arguments = {ArgumentShape::Long(static_cast<LONG>(seq) * -3),
                       ArgumentShape::Str(L"event " + std::to_wstring(seq)),
                       ArgumentShape::Float(0.5f + static_cast<float>(i))};
        shapes.push_back(r);
    }
    return shapes;
}

RecordShape ShapeOf(const OrvElogMsg& record) {
    RecordShape r{record.sequenceNumber, record.type, record.id, record.number, record.eventTime};
    r.hasArgumentBlock = record.arguments != nullptr;
    for (ULONG i = 0; record.arguments && i < record.noArgs; ++i) {
        const OrvElogArgument& a = record.arguments[i];
        ArgumentShape s{OrvArgumentKind(a)};
        switch (s.kind) {
            case ElogFloat: s.real = a.theArg.argFloat; break;
            case ElogLong: s.integer = a.theArg.argLong; break;
            case ElogStr:
                s.nullText = a.theArg.argStr == nullptr;
                if (a.theArg.argStr) s.text.assign(a.theArg.argStr, SysStringLen(a.theArg.argStr));
                break;
            default: s.integer = a.theArg.argLong; break;
        }
        r.arguments.push_back(s);
    }
    return r;
}

RecordBlock::RecordBlock(const std::vector<RecordShape>& shapes) : count_(shapes.size()) {
    first_ = OrvAllocateRecords(count_);
    if (!first_) throw std::bad_alloc();
    for (std::size_t i = 0; i < count_; ++i) {
        const RecordShape& s = shapes[i];
        OrvElogMsg& r = first_[i];
        r.type = s.type;
        r.id = s.id;
        r.number = s.number;
        r.eventTime = s.eventTime;
        r.sequenceNumber = s.sequenceNumber;
        r.noArgs = static_cast<ULONG>(s.arguments.size());
        if (!s.hasArgumentBlock) continue;
        r.arguments = static_cast<OrvElogArgument*>(
            CoTaskMemAlloc(s.arguments.size() * sizeof(OrvElogArgument)));
        if (!r.arguments) throw std::bad_alloc();
        std::memset(r.arguments, 0, s.arguments.size() * sizeof(OrvElogArgument));
        for (std::size_t k = 0; k < s.arguments.size(); ++k) {
            const ArgumentShape& a = s.arguments[k];
            OrvElogArgument& out = r.arguments[k];
            OrvSetArgumentKind(out, a.kind);
            switch (a.kind) {
                case ElogFloat: out.theArg.argFloat = a.real; break;
                case ElogStr:
                    if (!a.nullText) {
                        out.theArg.argStr =
                            SysAllocStringLen(a.text.data(), static_cast<UINT>(a.text.size()));
                    }
                    break;
                default: out.theArg.argLong = a.integer; break;
            }
        }
    }
}

RecordBlock::~RecordBlock() {
    if (!first_) return;
    for (std::size_t i = 0; i < count_; ++i) OrvDestroyRecord(first_[i]);
    OrvFreeRecords(first_);
}

OrvElogMsg* RecordBlock::Release() {
    OrvElogMsg* first = first_;
    first_ = nullptr;
    return first;
}

OrvComPtr<IEnumEvents> MakeEnumerator(RecordBlock& block, ULONG mode, IUnknown* keeper) {
    CComObject<OrvEventEnum>* object = nullptr;
    EXPECT_EQ(S_OK, OrvCreateEventEnum(&object));
    if (!object) return {};
    const HRESULT hr = object->Init(block.First(), block.End(), keeper, mode);
    EXPECT_EQ(S_OK, hr);
    if (FAILED(hr)) {
        delete object;
        return {};
    }
    if (mode == 2) block.Release();
    OrvComPtr<IEnumEvents> enumerator;
    EXPECT_EQ(S_OK, object->QueryInterface(IID_IEnumEvents, enumerator.put_void()));
    return enumerator;
}

OrvComPtr<IEnumEvents> MakeUninitialised() {
    CComObject<OrvEventEnum>* object = nullptr;
    EXPECT_EQ(S_OK, OrvCreateEventEnum(&object));
    if (!object) return {};
    OrvComPtr<IEnumEvents> enumerator;
    EXPECT_EQ(S_OK, object->QueryInterface(IID_IEnumEvents, enumerator.put_void()));
    return enumerator;
}

std::vector<RecordShape> DrainAll(IEnumEvents* enumerator) {
    std::vector<RecordShape> out;
    for (;;) {
        OrvElogMsg record;
        ULONG fetched = 0xdeadbeef;
        const HRESULT hr = enumerator->RemNext(1, &record, &fetched);
        if (hr != S_OK) {
            EXPECT_EQ(S_FALSE, hr);
            EXPECT_EQ(0u, fetched);
            return out;
        }
        // A record is used only once it is known to be delivered.
        if (fetched != 1u) {
            ADD_FAILURE() << "RemNext returned S_OK with " << fetched << " records fetched";
            return out;
        }
        out.push_back(ShapeOf(record));
        FreeRecordCopy(record);
    }
}

std::vector<ULONG> DrainSequenceNumbers(IEnumEvents* enumerator) {
    std::vector<ULONG> out;
    for (const RecordShape& r : DrainAll(enumerator)) out.push_back(r.sequenceNumber);
    return out;
}

InPlace ElemsOf(IEnumEvents* enumerator) {
    InPlace result{E_UNEXPECTED, 0xdeadbeef, nullptr};
    OrvComPtr<IOrvEnumInternal> internal;
    result.hr = enumerator->QueryInterface(IID_IOrvEnumInternal, internal.put_void());
    if (FAILED(result.hr)) return result;
    result.hr = internal->GetElems(&result.count, &result.first);
    return result;
}

std::vector<OrvElogMsg> GarbageBuffer(std::size_t n) {
    std::vector<OrvElogMsg> buffer(n);
    std::memset(buffer.data(), 0xCD, n * sizeof(OrvElogMsg));
    return buffer;
}

CAtlModule& TestModule() {
    static std::optional<CAtlModule> own;
    if (!g_pOrvModule) own.emplace();
    return *g_pOrvModule;
}

namespace {
// Before the first test makes an enumerator, so that every lock an
// enumerator takes is counted on the same module it gives back.
CAtlModule& g_module = TestModule();
}  // namespace

}  // namespace enumtest
