/*
 * Makes the enumerator through its class's CreateInstance and passes the result on.
 */
#include "enum/OrvEventEnum.h"

HRESULT OrvCreateEventEnum(CComObject<OrvEventEnum>** pp) {
    return CComObject<OrvEventEnum>::CreateInstance(pp);
}
