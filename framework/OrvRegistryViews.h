// A 64-bit Windows keeps the class registrations of 32-bit and of 64-bit
// programs apart in two views of the registry, but only in part: a class id
// (CLSID\{...}) and an interface are registered per view, while a program
// id, an application id (AppID\{...}) and a type library have one key that
// both views share. Removing one architecture's registration must not take
// a shared key from the other while that still registers the class the key
// serves.
#pragma once

#include <string>
#include <vector>

#include "platform/OrvPlatform.h"

#ifdef _WIN32
// True when key (below root) is a class registration key that both views
// share and that serves a class that the other view still registers: the
// class its CLSID subkey names (a program id's), or one of classIds (the
// "{...}" ids of the registration the key belongs to; an application id's
// key names no class itself). Always false where there is only one view
// (32-bit Windows).
bool OrvOtherRegistryViewNeedsKey(HKEY root, const std::wstring& key,
                                  const std::vector<std::wstring>& classIds);
#endif
