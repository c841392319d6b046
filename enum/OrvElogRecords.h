// Record arrays as the reply unpacking builds them and an enumerator adopts
// them: one zero-filled block, each record owning its argument block (task
// memory) and the string arguments in it (BSTRs).
#pragma once

#include "OrvEventLog.h"

#include <cstddef>

// count zero-filled records in one block, or null when the size does not fit
// or the allocation fails (a fault that tests can inject).
OrvElogMsg* OrvAllocateRecords(std::size_t count);

// Frees a block from OrvAllocateRecords without looking at its records.
void OrvFreeRecords(OrvElogMsg* block);

// Frees what one record owns: each string argument, then the argument block.
// The record's fields keep their values.
void OrvDestroyRecord(OrvElogMsg& record);
