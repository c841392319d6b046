/*
 * Supplies an AtTestHook that does nothing at any point.
 */
#include "tools/orvlog/OrvlogTestHook.h"

namespace orvlog {

void AtTestHook(TestHookPoint) {}

}  // namespace orvlog
