/*
 * Holds lines with a key, text, comment and folder, answers lookups by key and keeps a text asset
 * in step with the lines. The lines are the source; the key map, the lists and the file text are
 * derived from them. A structural change edits mLines, then calls RefreshMapAndKeyList, then
 * UpdateAsset: the refresh marks the file text stale and the write marks it current again. A
 * change of one text alone takes the shorter way through UpdateAssetLine. GetText and GetComment
 * go on along the fallback chain. Init has to run before the first lookup, since it makes the
 * lookup string.
 */
#include "data/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <utf8.h>

#include "assets/AssetDatabase.h"
#include "assets/AssetImportSettings.h"
#include "core/EventManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/MatchPathFormat.h"
#include "data/TextDatabaseFile.h"
#include "data/TextDatabaseTextUpdatedEventReceiver.h"
#include "data/TextKeyChangedEvent.h"
#include "core/Utf8Cursor.h"

namespace KS {

namespace {

constexpr char kDefaultFileName[] = "Text Database.txt";
constexpr char kBuiltInName[] = "Built In";
constexpr char kLoremIpsumKey[] = "Lorem Ipsum";
constexpr char kLoremIpsumText[] =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore "
    "magna aliqua. Dui id ornare arcu odio ut sem nulla. Nullam ac tortor vitae purus faucibus. Adipiscing bibendum "
    "est ultricies integer. 0123456789";
constexpr size_t kFileNameCapacity = 256;

const char* TextOrEmpty(const Handle<StringObject>& text)
{
    return text.Get() != nullptr ? text->CString() : "";
}

// Tests single bytes, so each byte of a multi-byte UTF-8 character fails and becomes an underscore
// of its own in FileNameFor.
bool KeepsInFileName(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == ' ' || byte == '-' || byte == '_';
}

char UpperAscii(char byte)
{
    return (byte >= 'a' && byte <= 'z') ? char(byte - 'a' + 'A') : byte;
}

} // namespace

// One counter for all databases of the process, raised when a database is initialised, destroyed,
// renamed, reset or has its lines refreshed; an edit of a text alone leaves it. Relaxed order
// gives a reader the count only and publishes no other data with it.
std::atomic<uint64_t> TextDatabase::sListRevision{0};

TextDatabase::~TextDatabase()
{
    sListRevision.fetch_add(1, std::memory_order_relaxed);
}

void TextDatabase::Init()
{
    sListRevision.fetch_add(1, std::memory_order_relaxed);
    mLookupString = NewString("");
    mName = NewString(kDefaultName);
    mFileName = NewString(kDefaultFileName);
    mSaveAsAsset = true;
    mDirty = false;
    mCharacterChangeFrame = -1;
    if (RootServices::IsEditor(GetPool())) {
        mTextUpdatedReceiver =
            Handle<TextUpdatedEventReceiver>(ObjectTracker::GetInstance()->CreateObject<TextUpdatedEventReceiver>(GetPool()));
        mTextUpdatedReceiver->SetOwner(this);
    }
}

void TextDatabase::Shutdown()
{
    // Unsubscribes first. The receiver was given a plain pointer to this database, so it is
    // cleared in case something still holds the receiver afterwards.
    StopListening();
    if (mTextUpdatedReceiver.Get() != nullptr) {
        mTextUpdatedReceiver->SetOwner(nullptr);
    }
}

Handle<StringObject> TextDatabase::NewString(const char* text) const
{
    return StringObject::CreateFromCString(text, GetPool());
}

// Lookups ---------------------------------------------------------------------

const TextDatabase::KeyLines* TextDatabase::FindKey(const char* key) const
{
    if (key == nullptr) {
        return nullptr;
    }
    // One scratch string serves every lookup, so even const lookups write to the object and two
    // threads must not look up in the same database at once. The returned pointer goes into
    // mKeyMap and is dead once RefreshMapAndKeyList clears the map.
    mLookupString->Set(key);
    auto found = mKeyMap.find(mLookupString);
    return found != mKeyMap.end() ? &found->second : nullptr;
}

const TextDatabase::Line* TextDatabase::FindLine(const char* key)
{
    const KeyLines* lines = FindKey(key);
    return lines != nullptr ? &mLines[size_t(lines->last)] : nullptr;
}

// The nearest database with the key decides, even with an empty text; farther ones are asked only
// when the key is absent. The walk ends at a null fallback, so the chain must not form a ring. The
// result points into the line's own string.
const char* TextDatabase::GetText(const char* key)
{
    for (TextDatabase* database = this; database != nullptr; database = database->mFallback.Get()) {
        if (const Line* line = database->FindLine(key)) {
            return TextOrEmpty(line->text);
        }
    }
    return "";
}

// Unlike in GetText, a line without a comment does not end the search: the next database with a
// comment for the key answers. An empty comment string does end it.
const char* TextDatabase::GetComment(const char* key)
{
    for (TextDatabase* database = this; database != nullptr; database = database->mFallback.Get()) {
        const Line* line = database->FindLine(key);
        if (line != nullptr && line->comment.Get() != nullptr) {
            return line->comment->CString();
        }
    }
    return "";
}

const char* TextDatabase::GetTextWithoutFallback(const char* key)
{
    const Line* line = FindLine(key);
    return line != nullptr ? TextOrEmpty(line->text) : "";
}

const char* TextDatabase::GetCommentWithoutFallback(const char* key)
{
    const Line* line = FindLine(key);
    return line != nullptr ? TextOrEmpty(line->comment) : "";
}

const char* TextDatabase::GetFolder(const char* key)
{
    const Line* line = FindLine(key);
    return line != nullptr ? TextOrEmpty(line->folder) : "";
}

bool TextDatabase::Exists(const char* key)
{
    return FindLine(key) != nullptr;
}

int TextDatabase::GetKeyIndex(const char* key) const
{
    if (key == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < mKeyList.size(); ++i) {
        if (std::strcmp(mKeyList[i], key) == 0) {
            return int(i);
        }
    }
    return -1;
}

int TextDatabase::GetKeyLineIndex(const char* key) const
{
    const KeyLines* lines = FindKey(key);
    return lines != nullptr ? lines->first : -1;
}

const char* TextDatabase::GetCommentWithEntryIndex(int index) const
{
    return index >= 0 && size_t(index) < mLines.size() ? TextOrEmpty(mLines[size_t(index)].comment) : "";
}

bool TextDatabase::GetIsFolderWithEntryIndex(int index) const
{
    return index >= 0 && size_t(index) < mLines.size() && mLines[size_t(index)].kind == Line::kFolder;
}

const char* TextDatabase::GetName() const
{
    return mName.Get() != nullptr ? mName->CString() : "error";
}

const char* TextDatabase::GetAssetName() const
{
    if (mAsset.Get() != nullptr) {
        return mAsset->GetPath();
    }
    return mFileName.Get() != nullptr ? mFileName->CString() : "error";
}

bool TextDatabase::FallbackChainHasName(const char* name) const
{
    if (name == nullptr) {
        return false;
    }
    for (const TextDatabase* database = this; database != nullptr; database = database->mFallback.Get()) {
        if (std::strcmp(database->GetName(), name) == 0) {
            return true;
        }
    }
    return false;
}

void TextDatabase::SetFallback(const Handle<TextDatabase>& fallback)
{
    mFallback = fallback;
}

void TextDatabase::SetName(const char* name)
{
    sListRevision.fetch_add(1, std::memory_order_relaxed);
    mName = NewString(name != nullptr ? name : "");
    mFileName = NewString(FileNameFor(name).c_str());
}

// "My/DB" gives "Text Database (My_DB).txt"; the default name has a fixed file name without
// brackets.
std::string TextDatabase::FileNameFor(const char* name)
{
    std::string text = name != nullptr ? name : "";
    if (text == kDefaultName) {
        return kDefaultFileName;
    }
    // The name reaches the file system: only bytes that are safe in any file name stay.
    std::replace_if(text.begin(), text.end(), [](char byte) { return !KeepsInFileName(byte); }, '_');
    char fileName[kFileNameCapacity];
    std::snprintf(fileName, sizeof(fileName), "Text Database (%s).txt", text.c_str());
    return fileName;
}

const char* TextDatabase::GetFileName() const
{
    return mFileName.Get() != nullptr ? mFileName->CString() : "error";
}

// Changes ---------------------------------------------------------------------

bool TextDatabase::SetText(const char* key, const char* text)
{
    if (key == nullptr) {
        KS_ERROR("Text database \"%s\": SetText without a key", GetName());
        return false;
    }
    // Copies first: the arguments may point into this database's own strings.
    std::string keyCopy = key;
    std::string textCopy = text != nullptr ? text : "";
    // A key and a text that both end in a file name make a remap: "old.png" with "new.png" does,
    // "greeting" with "Hello" does not.
    bool remap = MatchPathFormat(keyCopy.c_str(), textCopy.c_str());
    bool announce = false;
    // The keys, entries and folders stay unless a line is added or turns remap or back.
    bool linesChanged = true;
    int32_t kind = remap ? Line::kRemap : Line::kEntry;
    size_t index = mLines.size();
    if (const KeyLines* mapped = FindKey(keyCopy.c_str())) {
        // The last line with the key is the one lookups read, so it is the one to change. The
        // index is kept because the refresh below clears the map that mapped points into.
        index = size_t(mapped->last);
        Line& line = mLines[index];
        if (line.text.Get() == nullptr) {
            line.text = NewString("");
        }
        announce = RootServices::IsEditor(GetPool()) && !line.text->Equals(textCopy.c_str());
        line.text->Set(textCopy);
        // A line that is not a remap keeps its kind, while a remap whose new text is no file name
        // becomes an entry: "old.png" going from "new.png" to "gone" changes the kind, which calls
        // for the full refresh.
        if (!remap && line.kind != Line::kRemap) {
            kind = line.kind;
        }
        linesChanged = kind != line.kind;
        line.kind = kind;
    } else {
        Line line;
        line.kind = kind;
        line.folder = NewString("");
        line.key = NewString(keyCopy.c_str());
        line.text = NewString(textCopy.c_str());
        mLines.push_back(line);
    }
    if (linesChanged) {
        RefreshMapAndKeyList();
    }
    bool grew = false;
    if (kind != Line::kRemap) {
        grew = AddUniqueCharacters(textCopy.c_str());
    }
    // Only a change of text alone leaves the other lines' places in the file text known, so just
    // then a single span may be rewritten; a new line has no span yet.
    if (linesChanged) {
        UpdateAsset();
    } else {
        UpdateAssetLine(index);
    }
    if (announce) {
        TextKeyChangedEvent::Queue(GetPool(), keyCopy.c_str());
    }
    return grew;
}

// Shared by SetComment and SetFolder, which pass the member to write. A null value is stored as an
// empty string, so SetComment with null leaves a comment that hides the fallback's, whereas
// ClearComment drops the string and lets the fallback's through.
void TextDatabase::SetLineField(const char* key, const char* value, Handle<StringObject> Line::*field)
{
    if (key == nullptr) {
        KS_ERROR("Text database \"%s\": change without a key", GetName());
        return;
    }
    std::string keyCopy = key;
    std::string valueCopy = value != nullptr ? value : "";
    if (const KeyLines* mapped = FindKey(keyCopy.c_str())) {
        Handle<StringObject>& target = mLines[size_t(mapped->last)].*field;
        if (target.Get() == nullptr) {
            target = NewString("");
        }
        target->Set(valueCopy);
    } else {
        // A key line, as SetText makes one: a line without a text would be
        // written as a bare comment or nothing, and its key lost at the next load.
        Line line;
        line.folder = NewString("");
        line.key = NewString(keyCopy.c_str());
        line.text = NewString("");
        // Has to follow the empty folder set above, since field may be the folder itself.
        line.*field = NewString(valueCopy.c_str());
        mLines.push_back(line);
    }
    RefreshMapAndKeyList();
    UpdateAsset();
}

void TextDatabase::ClearComment(const char* key)
{
    const KeyLines* mapped = FindKey(key);
    if (mapped == nullptr || mLines[size_t(mapped->last)].comment.Get() == nullptr) {
        return;
    }
    mLines[size_t(mapped->last)].comment.Clear();
    RefreshMapAndKeyList();
    UpdateAsset();
}

void TextDatabase::SetComment(const char* key, const char* comment)
{
    SetLineField(key, comment, &Line::comment);
}

void TextDatabase::SetFolder(const char* key, const char* folder)
{
    SetLineField(key, folder, &Line::folder);
}

void TextDatabase::Remove(const char* key)
{
    if (key == nullptr) {
        return;
    }
    // Copied because key may be the string of a line about to be erased, and the event below still
    // needs it.
    std::string keyCopy = key;
    size_t before = mLines.size();
    // Takes every line with the key, not only the last, or an earlier duplicate would come into
    // force.
    mLines.erase(std::remove_if(mLines.begin(), mLines.end(),
                                [&keyCopy](const Line& line) {
                                    return line.key.Get() != nullptr && line.key->Equals(keyCopy.c_str());
                                }),
                 mLines.end());
    if (mLines.size() == before) {
        return;
    }
    TextKeyChangedEvent::Queue(GetPool(), keyCopy.c_str());
    RefreshMapAndKeyList();
    UpdateAsset();
}

bool TextDatabase::RenameKey(const char* oldKey, const char* newKey)
{
    if (oldKey == nullptr || newKey == nullptr) {
        return false;
    }
    std::string from = oldKey;
    std::string to = newKey;
    if (from == to || FindLine(from.c_str()) == nullptr || FindLine(to.c_str()) != nullptr) {
        return false;
    }
    int index = GetKeyLineIndex(from.c_str());
    if (index < 0) {
        return false;
    }
    Line& line = mLines[size_t(index)];
    // The same string serves as a key inside mKeyMap and changes there too, so no lookup may run
    // until RefreshMapAndKeyList has rebuilt the map.
    line.key->Set(to);
    if (line.text.Get() != nullptr && MatchPathFormat(to.c_str(), line.text->CString())) {
        line.kind = Line::kRemap;
    } else if (line.kind == Line::kRemap) {
        line.kind = Line::kEntry;
    }
    RefreshMapAndKeyList();
    UpdateAsset();
    return true;
}

// Builds the new order beside the old one, so a bad index returns with mLines untouched. Lines
// that are not listed are dropped: of lines A, B, C the indices 2, 0 leave C, A. IsFullArrangement
// can tell beforehand whether a line would be lost or doubled.
bool TextDatabase::UpdateDB(const int* lineIndices, const char* const* folders, int count)
{
    if (count < 0 || (count > 0 && (lineIndices == nullptr || folders == nullptr))) {
        KS_ERROR("Text database \"%s\": no arrangement of %d lines", GetName(), count);
        return false;
    }
    std::vector<Line> arranged;
    arranged.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        int index = lineIndices[i];
        if (index < 0 || size_t(index) >= mLines.size()) {
            KS_ERROR("Text database \"%s\": line %d of %zu is not there; nothing moved", GetName(), index,
                     mLines.size());
            return false;
        }
        Line line = mLines[size_t(index)];
        // A string of its own, so a line listed twice does not share its folder.
        line.folder = NewString(folders[i]);
        arranged.push_back(line);
    }
    mLines.swap(arranged);
    RefreshMapAndKeyList();
    UpdateAsset();
    return true;
}

bool TextDatabase::IsFullArrangement(const int* lineIndices, int count) const
{
    if (lineIndices == nullptr || count < 0 || size_t(count) != mLines.size()) {
        return false;
    }
    std::vector<bool> named(mLines.size(), false);
    for (int i = 0; i < count; ++i) {
        int index = lineIndices[i];
        if (index < 0 || index >= count || named[size_t(index)]) {
            return false;
        }
        named[size_t(index)] = true;
    }
    return true;
}

void TextDatabase::RestoreLine(const Line& line, int64_t position)
{
    Line copy = line.CopyInto(GetPool());
    const size_t at = position >= 0 && uint64_t(position) < mLines.size() ? size_t(position) : mLines.size();
    mLines.insert(mLines.begin() + std::ptrdiff_t(at), copy);
    RefreshMapAndKeyList();
    if (copy.kind == Line::kEntry && copy.text.Get() != nullptr) {
        AddUniqueCharacters(copy.text->CString());
    }
    UpdateAsset();
    if (copy.HasKey()) {
        TextKeyChangedEvent::Queue(GetPool(), copy.key->CString());
    }
}

// A position equal to the number of lines appends. The asset is left as it was and the refresh
// marks the file text stale; the caller runs UpdateAsset where the line is to be written at once.
bool TextDatabase::InsertLine(const Line& line, int position)
{
    if (position < 0 || size_t(position) > mLines.size()) {
        KS_ERROR("Text database \"%s\": no line position %d of %zu", GetName(), position, mLines.size());
        return false;
    }
    mLines.insert(mLines.begin() + position, line);
    RefreshMapAndKeyList();
    return true;
}

bool TextDatabase::InsertKeyWithLineIndex(const char* key, int position)
{
    if (key == nullptr || FindLine(key) != nullptr) {
        return false;
    }
    Line line;
    line.key = NewString(key);
    return InsertLine(line, position);
}

bool TextDatabase::InsertFolderWithLineIndex(const char* folder, int position)
{
    Line line;
    line.kind = Line::kFolder;
    line.folder = NewString(folder);
    if (!InsertLine(line, position)) {
        return false;
    }
    UpdateAsset();
    return true;
}

bool TextDatabase::InsertCommentOnlyLineWithLineIndex(const char* comment, const char* folder, int position)
{
    Line line;
    line.kind = Line::kCommentOnly;
    line.comment = NewString(comment);
    line.folder = NewString(folder);
    if (!InsertLine(line, position)) {
        return false;
    }
    UpdateAsset();
    return true;
}

// Has to run after a change to the number, order, keys, kinds or folders of the lines: mKeyList,
// mEntryList and mFolderList hold plain pointers into the lines' strings. mEntryList and
// mFolderList keep one entry per line, null where there is none, so their indices are line
// numbers. Clearing mFileTextCurrent keeps UpdateAssetLine from using spans that no longer fit.
void TextDatabase::RefreshMapAndKeyList()
{
    sListRevision.fetch_add(1, std::memory_order_relaxed);
    mFileTextCurrent = false;
    mKeyMap.clear();
    mRemapIndexList.clear();
    mKeyList.clear();
    mEntryList.clear();
    mFolderList.clear();
    for (size_t i = 0; i < mLines.size(); ++i) {
        const Line& line = mLines[i];
        const char* folder = line.folder.Get() != nullptr ? line.folder->CString() : nullptr;
        if (line.HasKey()) {
            if (line.kind == Line::kRemap) {
                mRemapIndexList.push_back(int32_t(i));
            } else {
                mKeyList.push_back(line.key->CString());
            }
            mEntryList.push_back(line.key->CString());
            // Lookups read the last line with a key; GetKeyLineIndex gives the first.
            auto [entry, added] = mKeyMap.try_emplace(line.key, KeyLines{int32_t(i), int32_t(i)});
            // For lines with the keys a, b, a the entry of a ends as first 0 and last 2.
            entry->second.last = int32_t(i);
        } else {
            mEntryList.push_back(nullptr);
        }
        mFolderList.push_back(folder);
    }
}

// Used characters -------------------------------------------------------------

bool TextDatabase::AddCodePoints(const char* bytes, size_t length)
{
    // Lenient and bounded: invalid UTF-8 in a user's file is never read past its end.
    Utf8Cursor cursor(bytes, length);
    uint32_t codePoint = 0;
    bool grew = false;
    while (cursor.Next(codePoint)) {
        // The insert stands left of the or, so it still runs once grew is true; the other way
        // round the rest of the text would be skipped.
        grew = mUsedCharacters.insert(int32_t(codePoint)).second || grew;
    }
    return grew;
}

bool TextDatabase::AddUniqueCharacters(const char* text)
{
    if (text == nullptr || !AddCodePoints(text, std::strlen(text))) {
        return false;
    }
    // Stamped only when the set grew. Characters are not taken out again when a text is changed or
    // removed; Reset is what empties the set.
    mCharacterChangeFrame = RootServices::FrameNumberOf(GetPool());
    return true;
}

std::vector<int32_t> TextDatabase::GetUniqueCharacters() const
{
    std::set<int32_t> all;
    for (const TextDatabase* database = this; database != nullptr; database = database->mFallback.Get()) {
        all.insert(database->mUsedCharacters.begin(), database->mUsedCharacters.end());
    }
    return std::vector<int32_t>(all.begin(), all.end());
}

char* TextDatabase::GetUniqueCharacterString() const
{
    std::string encoded;
    for (int32_t codePoint : GetUniqueCharacters()) {
        utf8::unchecked::append(uint32_t(codePoint), std::back_inserter(encoded));
    }
    // Allocated with new[], so the caller owns it and has to release it with delete[]. The extra
    // byte carries the terminator.
    char* result = new char[encoded.size() + 1];
    std::memcpy(result, encoded.c_str(), encoded.size() + 1);
    return result;
}

uint64_t TextDatabase::ComputeUniqueCharactersHash() const
{
    uint64_t hash = 256;
    for (int32_t codePoint : mUsedCharacters) {
        hash = (hash ^ (uint64_t(codePoint) & 0xFF)) * 0x0F6B75AB2BC471C7ull;
    }
    return hash;
}

// Persistence -----------------------------------------------------------------

void TextDatabase::Load(const Handle<TextAsset>& asset)
{
    Handle<StringObject> text = asset.Valid() ? asset->GetText() : Handle<StringObject>();
    // An asset without text leaves the database as it was, because Reset comes only after this
    // test.
    if (!text.Valid()) {
        return;
    }
    Reset();
    if (mFallback.Valid() && mFallback.Get() != this) {
        mUsedCharacters = mFallback->mUsedCharacters;
    }
    Handle<StringObject> folder = NewString("");
    const char* bytes = text->CString();
    size_t length = text->Length();
    // The file text as it is, with where each kept line lies in it: the first
    // edit of a text then rewrites that line alone, as every later one does.
    std::vector<TextDatabaseFile::BodySpan> spans;
    for (size_t position = 0; position < length;) {
        const size_t start = position;
        const size_t kept = mLines.size();
        position = ParseLine(bytes, position, length, folder);
        // ParseLine adds one line at most, so a span goes in exactly when a line does and
        // mBodySpans[i] belongs to mLines[i]. The span ends one byte before the next line: a line
        // from 0 with the next at 4 gets 0 to 3, without the line feed.
        if (mLines.size() > kept) {
            spans.push_back({start, std::min(position - 1, length)});
        }
    }
    RefreshMapAndKeyList();
    mFileText.assign(bytes, length);
    mBodySpans.swap(spans);
    // Set only after RefreshMapAndKeyList, which clears it.
    mFileTextCurrent = true;
    mAsset = asset;
    mDirty = false;
    mCharacterChangeFrame = RootServices::FrameNumberOf(GetPool());
    ListenTo(asset);
    TextKeyChangedEvent::Queue(GetPool(), nullptr);
}

// The folder is the running state of the walk, handed on from line to line. Blank lines are not
// kept in mLines: they stay in mFileText while single texts are edited and are gone after the next
// full write.
size_t TextDatabase::ParseLine(const char* text, size_t start, size_t length, Handle<StringObject>& folder)
{
    Line line;
    size_t next = TextDatabaseFile::ReadLine(text, start, length, folder, line, GetPool());
    if (line.kind == Line::kBlank) {
        return next;
    }
    // Only the texts a game shows need glyphs: not comments, folders or asset paths.
    if (line.kind == Line::kEntry) {
        AddCodePoints(line.key->CString(), line.key->Length());
        AddCodePoints(line.text->CString(), line.text->Length());
    }
    mLines.push_back(std::move(line));
    return next;
}

void TextDatabase::Reset()
{
    sListRevision.fetch_add(1, std::memory_order_relaxed);
    StopListening();
    mKeyMap.clear();
    mLines.clear();
    mUsedCharacters.clear();
    mRemapIndexList.clear();
    mKeyList.clear();
    mEntryList.clear();
    mFolderList.clear();
    mAsset.Clear();
    mCharacterChangeFrame = -1;
    mFileText.clear();
    mBodySpans.clear();
    mFileTextCurrent = false;
}

// Creates the asset at the first write of a database that has none, so SetSaveAsAsset(false) has
// to come before the first change where no file is wanted.
void TextDatabase::UpdateAsset()
{
    if (!mSaveAsAsset) {
        return;
    }
    if (!mAsset.Valid()) {
        Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
        Handle<TextAsset> created = assets.Valid() ? assets->CreateAsset<TextAsset>(GetAssetName()) : Handle<TextAsset>();
        if (!created.Valid()) {
            KS_ERROR("Text database \"%s\": no text asset for %s in pool %d", GetName(), GetAssetName(), GetPool());
            return;
        }
        mAsset = created;
    }
    mFileText = TextDatabaseFile::Write(mLines, GetPool(), &mBodySpans);
    mFileTextCurrent = true;
    PublishFileText();
}

void TextDatabase::UpdateAssetLine(size_t index)
{
    if (!mSaveAsAsset) {
        return;
    }
    // Without an asset or with stale spans only the full write is right, as after
    // InsertKeyWithLineIndex, which refreshes without writing.
    if (!mFileTextCurrent || !mAsset.Valid() || index >= mBodySpans.size()) {
        UpdateAsset();
        return;
    }
    TextDatabaseFile::BodySpan& span = mBodySpans[index];
    const std::string body = TextDatabaseFile::WriteBody(mLines[index], GetPool());
    mFileText.replace(span.begin, span.end - span.begin, body);
    // The lines after it move by the difference; offsets wrap as size_t does, and come out right.
    const size_t grown = body.size() - (span.end - span.begin);
    span.end = span.begin + body.size();
    for (size_t i = index + 1; i < mBodySpans.size(); ++i) {
        // For a body that shrinks from 10 bytes to 7, grown is 2^64 - 3 with a 64-bit size_t, and
        // a following begin of 20 becomes 17.
        mBodySpans[i].begin += grown;
        mBodySpans[i].end += grown;
    }
    PublishFileText();
}

void TextDatabase::PublishFileText()
{
    // Storages refuse empty files, which would leave removed texts on disk; a
    // lone blank line reads back as no line at all.
    static const std::string kLoneBlankLine = "\n";
    const std::string& written = mFileText.empty() ? kLoneBlankLine : mFileText;
    // Into the asset's own string, as a reload writes it: its bytes are reused,
    // where a new string would take fresh pages at every keystroke.
    if (Handle<StringObject> text = mAsset->GetText(); text.Valid()) {
        text->Set(written);
    } else {
        mAsset->SetText(StringObject::CreateFromStdString(written, GetPool()));
    }
    mDirty = true;
}

bool TextDatabase::Save()
{
    if (!mSaveAsAsset || !mDirty) {
        return true;
    }
    // Writes the whole text from the lines again, so lines inserted without an UpdateAsset reach
    // the file too.
    UpdateAsset();
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (!mAsset.Valid() || !assets.Valid() || !assets->SaveAsset(mAsset)) {
        // Still dirty, so the next save tries again.
        KS_ERROR("Text database \"%s\" was not written to %s", GetName(), GetAssetName());
        return false;
    }
    mDirty = false;
    return true;
}

bool TextDatabase::CreateAsset()
{
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (!mSaveAsAsset || !assets.Valid()) {
        KS_ERROR("Text database \"%s\" has no file to create", GetName());
        return false;
    }
    Handle<TextAsset> asset = assets->CreateAsset<TextAsset>(GetAssetName());
    if (!asset.Valid()) {
        KS_ERROR("Text database \"%s\": %s is not a text asset", GetName(), GetAssetName());
        return false;
    }
    AssetDatabase::DecodeAsset(asset, ByteBuffer(), Handle<AssetImportSettings>());
    mAsset = asset;
    // Dirty even without changes: creating the asset means writing its file.
    mDirty = true;
    return Save();
}

void TextDatabase::SetSaveAsAsset(bool saveAsAsset)
{
    mSaveAsAsset = saveAsAsset;
    if (!saveAsAsset) {
        StopListening();
        mAsset.Clear();
    }
}

void TextDatabase::ListenTo(const Handle<TextAsset>& asset)
{
    if (mTextUpdatedReceiver.Get() == nullptr) {
        return;
    }
    StopListening();
    Handle<EventManager> events = RootServices::Of<EventManager>(GetPool());
    if (events.Valid()) {
        // Set before subscribing. Without an event manager the identifier stays 0, which
        // StopListening reads as not subscribed.
        mTextUpdatedReceiver->SetIdentifier(asset.GetUniqueID());
        events->Subscribe(mTextUpdatedReceiver);
    }
}

void TextDatabase::StopListening()
{
    if (mTextUpdatedReceiver.Get() == nullptr || mTextUpdatedReceiver->GetEventIdentifier() == 0) {
        return;
    }
    Handle<EventManager> events = RootServices::Of<EventManager>(GetPool());
    if (events.Valid()) {
        events->Unsubscribe(mTextUpdatedReceiver);
    }
    mTextUpdatedReceiver->SetIdentifier(0);
}

Handle<TextDatabase> TextDatabase::CreateDefaultDatabase(int32_t pool)
{
    Handle<TextDatabase> database(ObjectTracker::GetInstance()->CreateObject<TextDatabase>(pool));
    database->SetName(kBuiltInName);
    // Has to come before SetText, whose UpdateAsset would otherwise create an asset for the
    // built-in text.
    database->SetSaveAsAsset(false);
    database->SetText(kLoremIpsumKey, kLoremIpsumText);
    return database;
}

// Null counts as an empty string. Only ASCII letters are folded, so the bytes of other UTF-8
// letters have to match exactly. A shorter string differs at its terminator and two equal ones
// stop there, so neither is read past its end: "ab" and "ABC" differ at index 2 with count 3 and
// are equal with count 2.
int strnicmp(const char* first, const char* second, size_t count)
{
    const char* left = first != nullptr ? first : "";
    const char* right = second != nullptr ? second : "";
    for (size_t i = 0; i < count; ++i) {
        char a = UpperAscii(left[i]);
        char b = UpperAscii(right[i]);
        if (a != b) {
            return int(uint8_t(b)) - int(uint8_t(a));
        }
        if (a == '\0') {
            return 0;
        }
    }
    return 0;
}

} // namespace KS
