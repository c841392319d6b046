// The fault plan of the environment (ORVSIM_FAULTS): faults for a process
// that the tests and the demonstration start, written as text because
// nothing outside that process can reach its control interface.
//
// A plan is faults separated by ";", each a list of fields separated by
// ",", each field NAME=VALUE (blanks and line ends around either are
// ignored):
//
//   item=ITEM        required: a request item or method name (kFaultItemList)
//   kind=KIND        required: fail (the method fails), reply (the reply
//                    carries a failure), slow (the real answer, late),
//                    malformed (the reply text replaced)
//   hr=0xHHHHHHHH    fail and reply: the HRESULT (default 0x80004005);
//                    a failing method needs a negative one
//   ms=N             slow only, required: how late, 1 to 600000
//   after=N          this many requests for the item pass first (default 0)
//   times=N          how many requests it hits (default 1; 0: every one)
//   text=TEXT        fail and reply: the error text; malformed: the reply
//                    data. It must come last: it runs to the end of its
//                    fault, commas included.
//
//   item=Log,kind=fail,hr=0x80040998,after=5,times=3,text=controller link down
#pragma once

#include "simulator/OrvSimFaults.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvsim {

// The faults of plan in their order; E_INVALIDARG with *why (naming the
// fault and what is wrong with it) for a plan that is not one. An empty
// plan has no faults.
HRESULT ParseFaultPlan(std::wstring_view plan, std::vector<Fault>* faults, std::wstring* why);

}  // namespace orvsim
