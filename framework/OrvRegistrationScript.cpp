// The registration-script parser: text to a tree of keys and values, checked
// as a whole, then the tree to the operations of the mode asked for.
#include "framework/OrvRegistrationScript.h"

#include "framework/OrvAsciiText.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {

// Deep enough for any real script, shallow enough that a hostile one cannot
// exhaust the stack of the process that registers us.
constexpr int kMaxDepth = 32;

using orv::AsciiLower;
using orv::EqualsAsciiNoCase;

// Building a wstring_view from a null pointer is undefined, so null becomes empty here. A
// replacement with a null name can then never match, because Replace takes an empty name as %%
// before it searches.
std::wstring_view ViewOf(const OLECHAR* text) {
    return text ? std::wstring_view(text) : std::wstring_view();
}

// The type says which of text and number counts; the other keeps its default.
struct ScriptValue {
    std::wstring name;  // empty: the key's default value
    OrvRegistryValueType type = OrvRegistryValueType::String;
    std::wstring text;
    DWORD number = 0;
};

struct ScriptKey;

// One line of a block: a named value or a key; kept in script order.
struct ScriptItem {
    // Exactly one of the two pointers is set. The Emitter tests value and otherwise dereferences
    // key without a check.
    std::unique_ptr<ScriptValue> value;
    std::unique_ptr<ScriptKey> key;
};

// Each key owns its subtree through items. The parser's depth limit therefore also bounds the
// recursion that later walks or destroys the tree.
struct ScriptKey {
    std::wstring name;
    bool noRemove = false;
    bool forceRemove = false;
    // Null when the script gives no default value, which differs from an empty default written as
    // s ''.
    std::unique_ptr<ScriptValue> defaultValue;
    std::vector<ScriptItem> items;
};

struct ScriptRoot {
    OrvRegistryRoot root = OrvRegistryRoot::ClassesRoot;
    std::vector<ScriptItem> items;
};

enum class TokenKind { End, Word, Quoted, OpenBrace, CloseBrace, Equals };

// The text is final: quotes are stripped and replacements filled in. Line and column are those of
// the token's first character, so that a fault can point at it.
struct Token {
    TokenKind kind = TokenKind::End;
    std::wstring text;
    bool plain = false;  // a bare word without replacements: may be a keyword
    UINT line = 1;
    UINT column = 1;
};

struct RootName {
    const wchar_t* shortName;
    const wchar_t* longName;
    OrvRegistryRoot root;
};

constexpr RootName kRoots[] = {
    {L"HKCR", L"HKEY_CLASSES_ROOT", OrvRegistryRoot::ClassesRoot},
    {L"HKCU", L"HKEY_CURRENT_USER", OrvRegistryRoot::CurrentUser},
    {L"HKLM", L"HKEY_LOCAL_MACHINE", OrvRegistryRoot::LocalMachine},
    {L"HKU", L"HKEY_USERS", OrvRegistryRoot::Users},
};

// Recursive descent over the script with one token of lookahead. Every step returns false once a
// fault is recorded, and the callers pass that straight up. The parser keeps only a view of the
// script and a pointer to the replacements, so both must outlive it.
class Parser {
public:
    Parser(std::wstring_view script, const OrvScriptReplacement* replacements,
           std::size_t replacementCount)
        : script_(script), replacements_(replacements), replacementCount_(replacementCount) {
        const std::size_t nul = script_.find(L'\0');
        if (nul != std::wstring_view::npos) script_ = script_.substr(0, nul);
        // A byte order mark would otherwise become part of the first word, and the root name would
        // not be recognised. The test for empty is needed because the cut at a NUL may have left
        // nothing.
        if (!script_.empty() && script_[0] == 0xFEFF) Advance();
    }

    // A script without any token succeeds with no roots. After a failure, roots still holds those
    // parsed before the fault, so the caller must not use them.
    bool ParseScript(std::vector<ScriptRoot>* roots) {
        for (;;) {
            Token token;
            if (!Next(&token)) return false;
            if (token.kind == TokenKind::End) return true;
            ScriptRoot root;
            if (!ParseRoot(token, &root)) return false;
            roots->push_back(std::move(root));
        }
    }

    const OrvScriptFault& Fault() const { return fault_; }

private:
    // --- tokens -------------------------------------------------------------

    bool AtEnd() const { return pos_ >= script_.size(); }
    // Unchecked access: callers test AtEnd first.
    wchar_t Current() const { return script_[pos_]; }
    // The only place that moves pos_, which keeps line and column in step with it. A column is one
    // wchar_t, tabs included, and only the line feed of a CR LF pair starts a new line.
    void Advance() {
        if (script_[pos_] == L'\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        ++pos_;
    }
    static bool IsSpace(wchar_t c) {
        return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
    }
    // A quote ends a word, so s'text' is read as the word s followed by quoted text. A '%' is not
    // listed because LexWord handles it itself.
    static bool EndsWord(wchar_t c) {
        return IsSpace(c) || c == L'{' || c == L'}' || c == L'=' || c == L'\'';
    }

    // Returns false so that a caller can record the fault and leave in one statement. Only the
    // pointer to the reason is kept, and it is handed on after the parser is gone, so it must be a
    // string literal.
    bool Fail(UINT line, UINT column, const char* reason) {
        fault_.line = line;
        fault_.column = column;
        fault_.reason = reason;
        return false;
    }
    bool Fail(const Token& at, const char* reason) { return Fail(at.line, at.column, reason); }

    // Hands out a copy and keeps the token, so the following Next returns the same one. That Next
    // cannot fail, since the lexing is already done.
    bool Peek(Token* token) {
        if (!havePeeked_) {
            if (!Lex(&peeked_)) return false;
            havePeeked_ = true;
        }
        *token = peeked_;
        return true;
    }
    bool Next(Token* token) {
        if (havePeeked_) {
            havePeeked_ = false;
            *token = std::move(peeked_);
            return true;
        }
        return Lex(token);
    }

    // Callers reuse their Token objects, so text and plain are reset before anything is read. At
    // the end of the script each further call gives End again.
    bool Lex(Token* token) {
        while (!AtEnd() && IsSpace(Current())) Advance();
        token->text.clear();
        token->plain = false;
        token->line = line_;
        token->column = column_;
        if (AtEnd()) {
            token->kind = TokenKind::End;
            return true;
        }
        switch (Current()) {
            case L'{':
                // This test must come before the block case: both start with the same character,
                // and only the full shape of a class id makes it a word.
                if (AtBracedGuid()) {
                    token->kind = TokenKind::Word;
                    return LexWord(token);
                }
                token->kind = TokenKind::OpenBrace;
                Advance();
                return true;
            case L'}':
                token->kind = TokenKind::CloseBrace;
                Advance();
                return true;
            case L'=':
                token->kind = TokenKind::Equals;
                Advance();
                return true;
            case L'\'': token->kind = TokenKind::Quoted; return LexQuoted(token);
            default: token->kind = TokenKind::Word; return LexWord(token);
        }
    }

    static bool IsHexDigit(wchar_t c) {
        return (c >= L'0' && c <= L'9') || (AsciiLower(c) >= L'a' && AsciiLower(c) <= L'f');
    }

    // A class id written bare, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", is a
    // name and not the start of a block.
    bool AtBracedGuid() const {
        // An h stands for any hex digit, and the other characters must match exactly. Only these
        // 38 characters are checked, so more of the word may follow, as in {id}\InprocServer32.
        static constexpr std::wstring_view kShape = L"{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}";
        if (script_.size() - pos_ < kShape.size()) return false;
        for (std::size_t i = 0; i < kShape.size(); ++i) {
            const wchar_t c = script_[pos_ + i];
            if (kShape[i] == L'h' ? !IsHexDigit(c) : c != kShape[i]) return false;
        }
        return true;
    }

    bool LexWord(Token* token) {
        bool replaced = false;
        // Lex sends a '{' here only after AtBracedGuid has accepted it, so all 38 characters are
        // there to be read. The count is the length of kShape and must change with it.
        if (Current() == L'{') {  // a braced class id: its braces belong to the word
            for (int i = 0; i < 38; ++i) {
                token->text.push_back(Current());
                Advance();
            }
        }
        while (!AtEnd() && !EndsWord(Current())) {
            if (Current() == L'%') {
                if (!Replace(&token->text, false)) return false;
                replaced = true;
            } else {
                token->text.push_back(Current());
                Advance();
            }
        }
        // A word that used any replacement, even %%, is never a keyword: if the value of %NAME% is
        // val, the result is a key called val.
        token->plain = !replaced;
        return true;
    }

    bool LexQuoted(Token* token) {
        Advance();  // the opening quote
        for (;;) {
            // Quoted text must end on its own line. The fault points at the opening quote, so a
            // forgotten quote is reported where it began and not somewhere further down.
            if (AtEnd() || Current() == L'\n') {
                return Fail(*token, "unterminated quoted text");
            }
            // One quote ends the text unless a second follows at once: 'It''s' gives It's, and ''
            // alone gives empty text.
            if (Current() == L'\'') {
                Advance();
                if (AtEnd() || Current() != L'\'') return true;
                token->text.push_back(L'\'');
                Advance();
            } else if (Current() == L'%') {
                if (!Replace(&token->text, true)) return false;
            } else {
                token->text.push_back(Current());
                Advance();
            }
        }
    }

    // At a '%': appends "%" for "%%", else the value of the replacement named
    // up to the next '%', which must lie within the same word or quoted text.
    bool Replace(std::wstring* out, bool quoted) {
        // Both faults of a replacement are reported at its opening '%', so the position is taken
        // before moving on.
        const UINT line = line_;
        const UINT column = column_;
        Advance();
        const std::size_t start = pos_;
        // The name stops where the surrounding word or quoted text would end. '100%' therefore
        // fails as unterminated, and a literal percent sign has to be written '100%%'.
        while (!AtEnd() && Current() != L'%' && Current() != L'\n' &&
               (quoted ? Current() != L'\'' : !EndsWord(Current()))) {
            Advance();
        }
        if (AtEnd() || Current() != L'%') return Fail(line, column, "unterminated replacement");
        const std::wstring_view name = script_.substr(start, pos_ - start);
        Advance();  // the closing '%'
        if (name.empty()) {
            out->push_back(L'%');
            return true;
        }
        // When two replacements share a name, the first one in the array wins.
        for (std::size_t i = 0; i < replacementCount_; ++i) {
            if (EqualsAsciiNoCase(name, ViewOf(replacements_[i].name))) {
                out->append(ViewOf(replacements_[i].value));
                return true;
            }
        }
        return Fail(line, column, "unknown replacement");
    }

    // --- structure ----------------------------------------------------------

    static bool IsKeyword(const Token& token, std::wstring_view keyword) {
        return token.kind == TokenKind::Word && token.plain && EqualsAsciiNoCase(token.text, keyword);
    }

    // The token is taken by value because a leading NoRemove is overwritten by the token after it.
    // The root name may be bare or quoted.
    bool ParseRoot(Token token, ScriptRoot* root) {
        if (IsKeyword(token, L"NoRemove")) {  // a root is never removed anyway
            if (!Next(&token)) return false;
        }
        if (IsKeyword(token, L"ForceRemove")) return Fail(token, "a root key cannot be removed");
        if (token.kind != TokenKind::Word && token.kind != TokenKind::Quoted) {
            return Fail(token, "expected a root key");
        }
        bool known = false;
        for (const RootName& name : kRoots) {
            if (EqualsAsciiNoCase(token.text, name.shortName) ||
                EqualsAsciiNoCase(token.text, name.longName)) {
                root->root = name.root;
                known = true;
            }
        }
        if (!known) return Fail(token, "unknown root key");
        Token open;
        if (!Next(&open)) return false;
        if (open.kind == TokenKind::Equals) return Fail(open, "a root key has no value");
        if (open.kind != TokenKind::OpenBrace) return Fail(open, "expected '{'");
        // The root's block has depth 1 and may hold keys only; a val directly in it is refused.
        return ParseBlock(open, 1, false, &root->items);
    }

    // The items of a block up to its '}'; open is the block's '{'.
    bool ParseBlock(const Token& open, int depth, bool valuesAllowed,
                    std::vector<ScriptItem>* items) {
        for (;;) {
            Token token;
            if (!Next(&token)) return false;
            if (token.kind == TokenKind::CloseBrace) return true;
            // The end of the script says little about which block was left open, so the fault
            // points at the block's own '{'.
            if (token.kind == TokenKind::End) return Fail(open, "missing '}'");
            ScriptItem item;
            if (IsKeyword(token, L"val")) {
                if (!valuesAllowed) return Fail(token, "a value needs a key");
                item.value = std::make_unique<ScriptValue>();
                if (!ParseNamedValue(item.value.get())) return false;
            } else {
                item.key = std::make_unique<ScriptKey>();
                if (!ParseKey(std::move(token), depth, item.key.get())) return false;
            }
            items->push_back(std::move(item));
        }
    }

    // Reads any flags, the name, an optional default value and an optional block, in that order. A
    // quoted 'NoRemove' is not a keyword, so it ends the flag loop and becomes the name.
    bool ParseKey(Token token, int depth, ScriptKey* key) {
        for (;;) {
            const bool noRemove = IsKeyword(token, L"NoRemove");
            const bool forceRemove = IsKeyword(token, L"ForceRemove");
            if (!noRemove && !forceRemove) break;
            if ((noRemove && key->noRemove) || (forceRemove && key->forceRemove)) {
                return Fail(token, "repeated flag");
            }
            key->noRemove |= noRemove;
            key->forceRemove |= forceRemove;
            if (key->noRemove && key->forceRemove) {
                return Fail(token, "NoRemove and ForceRemove contradict each other");
            }
            if (!Next(&token)) return false;
        }
        if (token.kind != TokenKind::Word && token.kind != TokenKind::Quoted) {
            return Fail(token, "expected a key name");
        }
        // An empty name comes from '' or from a replacement with an empty value. It must be
        // refused before front() and back() are called below, which need at least one character.
        if (token.text.empty()) return Fail(token, "empty key name");
        // The registry would refuse a path with an empty component, but only
        // when part of the script has been written already.
        if (token.text.front() == L'\\' || token.text.back() == L'\\' ||
            token.text.find(L"\\\\") != std::wstring::npos) {
            return Fail(token, "empty component in a key name");
        }
        key->name = std::move(token.text);

        Token next;
        // The next token is only looked at, because a key may have neither value nor block. Then
        // it belongs to the next item or is the '}' of the enclosing block, and must stay unread.
        if (!Peek(&next)) return false;
        if (next.kind == TokenKind::Equals) {
            Next(&next);
            key->defaultValue = std::make_unique<ScriptValue>();
            if (!ParseTypedData(key->defaultValue.get())) return false;
            if (!Peek(&next)) return false;
        }
        if (next.kind != TokenKind::OpenBrace) return true;
        Next(&next);
        // The root's block counts as 1, so with a limit of 32 at most 31 key blocks can nest
        // inside it. A name such as A\B\C counts as one level.
        if (depth + 1 > kMaxDepth) return Fail(next, "keys nested too deeply");
        return ParseBlock(next, depth + 1, true, &key->items);
    }

    // An empty name is accepted: val '' = s 'x' sets the default value of the key around it.
    bool ParseNamedValue(ScriptValue* value) {
        Token name;
        if (!Next(&name)) return false;
        if (name.kind != TokenKind::Word && name.kind != TokenKind::Quoted) {
            return Fail(name, "expected a value name");
        }
        value->name = std::move(name.text);
        Token equals;
        if (!Next(&equals)) return false;
        if (equals.kind != TokenKind::Equals) return Fail(equals, "expected '='");
        return ParseTypedData(value);
    }

    // "s 'text'" or "d number".
    bool ParseTypedData(ScriptValue* value) {
        Token type;
        if (!Next(&type)) return false;
        // The type must be a bare word without replacements, while the data of a d value may be
        // quoted or come from a replacement.
        if (type.kind != TokenKind::Word || !type.plain) return Fail(type, "expected a value type");
        Token data;
        if (!Next(&data)) return false;
        if (EqualsAsciiNoCase(type.text, L"s")) {
            if (data.kind != TokenKind::Quoted) return Fail(data, "expected quoted text");
            value->type = OrvRegistryValueType::String;
            value->text = std::move(data.text);
            return true;
        }
        if (EqualsAsciiNoCase(type.text, L"d")) {
            if ((data.kind != TokenKind::Word && data.kind != TokenKind::Quoted) ||
                !ParseNumber(data.text, &value->number)) {
                return Fail(data, "expected a 32-bit number");
            }
            value->type = OrvRegistryValueType::Dword;
            return true;
        }
        return Fail(type, "unknown value type");
    }

    // Decimal, or hexadecimal after 0x; the whole text, within 32 bits.
    static bool ParseNumber(const std::wstring& text, DWORD* number) {
        // 0x1F gives 1 * 16 + 15 = 31, and 010 is decimal 10. A bare 0x is too short for the
        // prefix test, stays decimal and fails at the x. Signs and spaces are refused, and *number
        // is written only on success.
        unsigned base = 10;
        std::size_t at = 0;
        if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
            base = 16;
            at = 2;
        }
        if (at == text.size()) return false;
        unsigned long long result = 0;
        for (; at < text.size(); ++at) {
            const wchar_t c = text[at];
            unsigned digit;
            if (c >= L'0' && c <= L'9') {
                digit = static_cast<unsigned>(c - L'0');
            } else if (base == 16 && AsciiLower(c) >= L'a' && AsciiLower(c) <= L'f') {
                digit = static_cast<unsigned>(AsciiLower(c) - L'a' + 10);
            } else {
                return false;
            }
            result = result * base + digit;
            // Checking after every digit keeps the 64-bit result from overflowing: it is at most
            // 0xFFFFFFFF before the next step. 4294967295 passes and 4294967296 is refused.
            if (result > 0xFFFFFFFFull) return false;
        }
        *number = static_cast<DWORD>(result);
        return true;
    }

    std::wstring_view script_;
    const OrvScriptReplacement* replacements_;
    std::size_t replacementCount_;
    std::size_t pos_ = 0;
    UINT line_ = 1;
    UINT column_ = 1;
    // Holds a token only while havePeeked_ is true; Next moves it out and leaves the rest behind.
    Token peeked_;
    bool havePeeked_ = false;
    OrvScriptFault fault_;
};

// --- operations ---------------------------------------------------------------

class Emitter {
public:
    // Turns the key tree of one root into operations appended to *out, which must outlive the
    // emitter.
    Emitter(OrvRegistryRoot root, std::vector<OrvRegistryOperation>* out)
        : root_(root), out_(out) {}

    // Walks the tree from the top down in script order, so a key is created before its values and
    // subkeys are written. The parent path is empty for the items of a root.
    void Register(const std::vector<ScriptItem>& items, const std::wstring& parent) {
        for (const ScriptItem& item : items) {
            if (item.value) {
                SetValue(parent, *item.value);
            } else {
                RegisterKey(*item.key, PathOf(parent, item.key->name));
            }
        }
    }

    // Runs only for a root or a key that stays, so each value must be deleted by name; the keys
    // below are judged one by one in RemoveKey.
    void Remove(const std::vector<ScriptItem>& items, const std::wstring& parent) {
        for (const ScriptItem& item : items) {
            if (item.value) {
                Emit(OrvRegistryAction::DeleteValue, parent, item.value->name);
            } else {
                RemoveKey(*item.key, PathOf(parent, item.key->name));
            }
        }
    }

private:
    // Paths are relative to the root and have no leading backslash: an empty parent and CLSID give
    // CLSID, and {id} below that gives CLSID\{id}.
    static std::wstring PathOf(const std::wstring& parent, const std::wstring& name) {
        return parent.empty() ? name : parent + L'\\' + name;
    }

    // A key that must survive removal, because of its own flag or one below.
    static bool Protects(const ScriptKey& key) {
        // The flag works upwards: in A { B { NoRemove C } } all three keys stay, because deleting
        // A or B as a tree would take C along.
        if (key.noRemove) return true;
        for (const ScriptItem& item : key.items) {
            if (item.key && Protects(*item.key)) return true;
        }
        return false;
    }

    // The reference points into the output vector and is valid only until the next Emit, which may
    // reallocate it. Without a value name the operation concerns the key itself or its default
    // value.
    OrvRegistryOperation& Emit(OrvRegistryAction action, const std::wstring& path,
                               const std::wstring& valueName = std::wstring()) {
        OrvRegistryOperation operation;
        operation.action = action;
        operation.root = root_;
        operation.key = path;
        operation.valueName = valueName;
        out_->push_back(std::move(operation));
        return out_->back();
    }

    void SetValue(const std::wstring& path, const ScriptValue& value) {
        OrvRegistryOperation& operation = Emit(OrvRegistryAction::SetValue, path, value.name);
        operation.type = value.type;
        operation.text = value.text;
        operation.number = value.number;
    }

    void RegisterKey(const ScriptKey& key, const std::wstring& path) {
        // The deletion must come before the creation, or it would take away the key just made.
        if (key.forceRemove) Emit(OrvRegistryAction::DeleteTree, path);
        Emit(OrvRegistryAction::CreateKey, path);
        if (key.defaultValue) SetValue(path, *key.defaultValue);
        Register(key.items, path);
    }

    void RemoveKey(const ScriptKey& key, const std::wstring& path) {
        // One DeleteTree covers the whole subtree, including anything the script does not mention,
        // so the items below need no operations of their own. ForceRemove makes no difference on
        // removal.
        if (!Protects(key)) {
            Emit(OrvRegistryAction::DeleteTree, path);
            return;
        }
        if (key.defaultValue) Emit(OrvRegistryAction::DeleteValue, path);
        Remove(key.items, path);
    }

    OrvRegistryRoot root_;
    std::vector<OrvRegistryOperation>* out_;
};

}  // namespace

// Parses the whole script into a tree first and emits operations only when that succeeded. Roots
// are handled in script order, and what *operations already holds is kept, so several scripts can
// be collected in one vector.
HRESULT OrvParseRegistrationScript(std::wstring_view script,
                                   const OrvScriptReplacement* replacements,
                                   std::size_t replacementCount, OrvRegistrationMode mode,
                                   std::vector<OrvRegistryOperation>* operations,
                                   OrvScriptFault* fault) {
    if (!operations || (replacementCount && !replacements)) return E_POINTER;
    // Reset before any parsing, so a caller that reuses its fault object does not see an earlier
    // script's position after success.
    if (fault) *fault = OrvScriptFault();
    try {
        Parser parser(script, replacements, replacementCount);
        std::vector<ScriptRoot> roots;
        if (!parser.ParseScript(&roots)) {
            if (fault) *fault = parser.Fault();
            return ORV_E_REGISTRATION_SCRIPT;
        }
        std::vector<OrvRegistryOperation> result;
        for (const ScriptRoot& root : roots) {
            Emitter emitter(root.root, &result);
            if (mode == OrvRegistrationMode::Register) {
                emitter.Register(root.items, std::wstring());
            } else {
                emitter.Remove(root.items, std::wstring());
            }
        }
        // Growing the vector is the step that can run out of memory, so it happens before anything
        // is appended; the insert then moves the finished operations into space already there.
        operations->reserve(operations->size() + result.size());
        operations->insert(operations->end(), std::make_move_iterator(result.begin()),
                           std::make_move_iterator(result.end()));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
