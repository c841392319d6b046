// Root of the error-text machinery: the text of the last failure and the lock
// that guards it.
#pragma once

#include "framework/OrvCriticalSection.h"
#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

class COrvObjectBase {
public:
    COrvObjectBase();
    COrvObjectBase(const COrvObjectBase&) = delete;
    COrvObjectBase& operator=(const COrvObjectBase&) = delete;
    ~COrvObjectBase() = default;

    // A new copy of the error text through pErrorText (null before the first
    // failure).
    virtual HRESULT STDMETHODCALLTYPE GetLastErrorInfo(BSTR* pErrorText);
    // Replaces the error text by a copy of text (null stays null).
    virtual HRESULT SetErrorText(const OLECHAR* text);

protected:
    // Replaces the error text by the concatenation of the parts, or by null
    // when both are empty and replaceWithNull is set. The new text is built
    // before the old one goes, so a failed allocation keeps the old text
    // whole. Returns false when the allocation failed.
    bool ReplaceErrorText(const OLECHAR* head, UINT headLength, const OLECHAR* tail,
                          UINT tailLength);
    // Appends to the current text; keeps it unchanged when that fails.
    bool AppendErrorText(const OLECHAR* tail, UINT tailLength);

    OrvBstr errorText;
    OrvCriticalSection errorLock;
};
