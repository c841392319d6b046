// The copy policy of the event enumerator: how one OrvElogMsg is prepared,
// deep-copied and destroyed. Every record that leaves an enumerator is such a
// copy, owned by whoever receives it.
#pragma once

#include "OrvEventLog.h"

struct _OrvCopyOrvElogMsg {
    // Makes p safe to destroy whatever it held before: no arguments.
    static void init(OrvElogMsg* p);

    // A deep copy of *from into *to, whose old content is neither read nor
    // freed. The argument block comes from the task allocator (also for no
    // arguments) and each string argument is a new BSTR holding the source's
    // text up to its first NUL (a null one stays null). A string or an
    // argument block that cannot be allocated fails the copy with
    // E_OUTOFMEMORY and leaves *to without arguments, nothing allocated; a
    // record without arguments whose zero-length block cannot be had loses
    // nothing and is copied without a block. An argument of an unknown kind
    // is copied with a zero value.
    static HRESULT copy(OrvElogMsg* to, const OrvElogMsg* from);

    // Frees what *p owns; its fields keep their values.
    static void destroy(OrvElogMsg* p);
};
