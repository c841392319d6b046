/*
 * Defines the test hook as a function that does nothing.
 */
#include "tools/orvlog/system/OrvlogTestHook.h"

namespace orvlog {

void AtTestHook(TestHookPoint) {}

}  // namespace orvlog
