/* The id of the simulator's control interface, chosen once: compile this
 * file into a client that drives the simulator, as its tests and orvlog
 * do. */
#include "IOrvSimControl.h"

const IID IID_IOrvSimControl = {0xC6544EDC, 0x72B0, 0x4254, {0xA3, 0x2D, 0x5D, 0x83, 0x11, 0x7A, 0xDF, 0xC5}};
