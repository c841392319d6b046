// The ids of the automation type library, its interfaces and classes,
// defined once from the header that widl writes from the IDL.
#include <initguid.h>

#include "OrvEventLogAuto_idl.h"
