/*
 * Fixes the element array templates to OrvElogMsg; records owning arguments need OrvDestroyRecord
 * before OrvFreeRecords discards their pointers.
 */
#include "enum/OrvElogRecords.h"

#include "enum/OrvElementArray.h"
#include "OrvHolders.h"

OrvElogMsg* OrvAllocateRecords(std::size_t count) {
    return OrvAllocateElementArray<OrvElogMsg>(count);
}

void OrvFreeRecords(OrvElogMsg* block) { OrvFreeElementArray(block); }

void OrvDestroyRecord(OrvElogMsg& record) { OrvFreeElogMsgContents(record); }
