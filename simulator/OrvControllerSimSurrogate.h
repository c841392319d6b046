// The simulator in a DLL surrogate of another class. Windows runs every
// class of one application id in one surrogate process, so that a client
// which drives the simulator through its control interface from another
// process reaches the controllers that the component beside it uses.
// Wine's surrogate (dllhost /Processid:{class id}) hosts only the class it
// was started for, one surrogate per activation: there the simulator, once
// the component has loaded it, offers its own class to the next client that
// asks for it from another process.
#pragma once

// Called for every class object request; acts once per process, and only in
// a surrogate started for a class other than the simulator's.
void OrvControllerSimOfferFromSurrogate();
