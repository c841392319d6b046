#include "enum/OrvElogRecords.h"

#include "enum/OrvElementArray.h"
#include "enum/OrvElogArgumentKind.h"

OrvElogMsg* OrvAllocateRecords(std::size_t count) {
    return OrvAllocateElementArray<OrvElogMsg>(count);
}

void OrvFreeRecords(OrvElogMsg* block) { OrvFreeElementArray(block); }

void OrvDestroyRecord(OrvElogMsg& record) {
    if (!record.arguments) return;
    for (ULONG i = 0; i < record.noArgs; ++i) {
        OrvElogArgument& argument = record.arguments[i];
        if (OrvArgumentKind(argument) == ElogStr) SysFreeString(argument.theArg.argStr);
    }
    CoTaskMemFree(record.arguments);
}
