// The compare and filter policies of the enumerator. Event records have no
// order of their own and a batch already holds exactly the events the
// controller chose, so for event records neither policy changes anything:
// Sort keeps the delivered order and Filter lets every record through.
#pragma once

template <class T>
struct _OrvCmp {};

template <class T>
struct _OrvFilter {};
