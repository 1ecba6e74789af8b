/*
 * Turns designer text into the data it addresses. ResolveAddressableString tests the prefix: a
 * list form goes to ResolveListForm, which splits it into tokens, finds the list, reads row and
 * column through IndexReader and fetches one cell; a text form is looked up in the current text
 * database; other text comes back as it is. On the way the optional references vector collects
 * what a list result depends on, and failures go through ReportReferenceFailure.
 * CheckAddressableString splits a list form the same way but judges its shape alone, without an
 * object.
 */
#include "data/AddressableString.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "core/RootServices.h"
#include "data/TextDatabaseManager.h"
#include "core/DebugManager.h"
#include "core/EngineUtilities.h"
#include "data/GameObjectAccess.h"
#include "data/ListDatabase.h"
#include "data/ListReference.h"
#include "data/TextDatabase.h"
#include "data/VariableDatabase.h"

namespace KS {

namespace {

constexpr const char* kListPrefix = kAddressableListPrefix;
constexpr const char* kTextPrefix = kAddressableTextPrefix;
constexpr size_t kPrefixLength = kAddressablePrefixLength;
constexpr const char* kListDelimiters = ":[]";
// list : name [ row ] [ column ]
constexpr size_t kListTokenCount = 9;
// For "list:Prices[2][3]" the tokens are list, :, Prices, [, 2, ], [, 3 and ]. Delimiters count as
// tokens, which puts name, row and column at 2, 4 and 7.
constexpr size_t kNameToken = 2;
constexpr size_t kRowToken = 4;
constexpr size_t kColumnToken = 7;
constexpr size_t kMessageSize = 512;

std::string Trimmed(const Handle<StringObject>& token)
{
    // Trim changes the string it is called on, so a copy is trimmed and the token stays as it was
    // split.
    Handle<StringObject> copy = token->SubString(0, token->Length());
    copy->Trim();
    return copy->CString();
}

// One row or column index of a list form, and what it depends on.
class IndexReader {
public:
    IndexReader(const Handle<GameObject>& object, int32_t pool, std::vector<ValueReference>* references)
        : mObject(object), mPool(pool), mReferences(references)
    {
    }

    // A number as strtof reads it; false when the text is none.
    static bool ReadNumber(const std::string& text, int32_t& index)
    {
        float number = 0.0f;
        if (!AttemptFloatConversion(text.c_str(), number)) {
            return false;
        }
        // A fraction is dropped, so 2.7 means 2, and 0.5 becomes 0, which the range checks later
        // refuse.
        index = CutTowardZero(double(number));
        return true;
    }

    // A visible variable's current value; false when none has the name.
    bool ReadVariable(const std::string& text, int32_t& index) const
    {
        Handle<VariableDatabase> database;
        // A match is recognised by the database handle filled in here; the returned reference is
        // used only once that handle is valid.
        ValueReference variable = ValueReference::FindVariable(text.c_str(), mObject, mPool, database);
        if (!database.Valid()) {
            return false;
        }
        index = CutTowardZero(database->Get(variable.GetVariableIdentifier()));
        if (mReferences != nullptr) {
            mReferences->push_back(variable);
        }
        return true;
    }

private:
    Handle<GameObject> mObject;
    int32_t mPool;
    std::vector<ValueReference>* mReferences;
};

// Resolves the list form into result; false (after reporting) when it cannot.
bool ResolveListForm(const Handle<StringObject>& result, const Handle<GameObject>& object, int32_t pool,
                     std::vector<ValueReference>* references)
{
    const char* text = result->CString();
    std::vector<Handle<StringObject>> tokens;
    result->Tokenize(tokens, kListDelimiters);
    if (tokens.size() != kListTokenCount) {
        ReportReferenceFailure(object, pool, text, "malformed; expected list: name[row][column].");
        return false;
    }
    std::string name = Trimmed(tokens[kNameToken]);
    ListReference list = ListReference::FindListByName(name.c_str(), object, pool);
    if (list.GetListID() == 0) {
        ReportReferenceFailure(object, pool, text, "no list named '%s' is visible here.", name.c_str());
        return false;
    }
    Handle<ListDatabase> database = list.GetSourceDatabase(pool);
    uint64_t id = list.GetListID();
    IndexReader reader(object, pool, references);

    std::string rowText = Trimmed(tokens[kRowToken]);
    int32_t row = 0;
    bool rowUsable = IndexReader::ReadNumber(rowText, row) || reader.ReadVariable(rowText, row);
    if (!rowUsable) {
        ReportReferenceFailure(object, pool, text,
                               "row index '%s' is neither a number nor a variable that is visible here.",
                               rowText.c_str());
    }
    // The column is read even after a bad row, so one text can report both.
    std::string columnText = Trimmed(tokens[kColumnToken]);
    int32_t column = 0;
    // The database counts columns from 0 while a written index counts from 1, hence the + 1 below:
    // a name found at 2 becomes column 3. A number wins over a column name, and a column name over
    // a variable.
    int32_t named = database.Valid() ? database->GetColumnIndexByName(id, columnText.c_str()) : -1;
    bool columnUsable = IndexReader::ReadNumber(columnText, column);
    if (!columnUsable && named >= 0) {
        column = named + 1;
        columnUsable = true;
    }
    // The short circuit keeps a variable of the same name out of references when a number or
    // column name has already settled the column.
    columnUsable = columnUsable || reader.ReadVariable(columnText, column);
    if (!columnUsable) {
        ReportReferenceFailure(object, pool, text,
                               "column index '%s' is not a number, a column name, or a variable that is visible here.",
                               columnText.c_str());
    }
    if (!rowUsable || !columnUsable) {
        return false;
    }

    // A list found by name whose database cannot be reached has no rows.
    int32_t rows = database.Valid() ? database->GetListRowCount(id) : 0;
    if (row <= 0 || row > rows) {
        ReportReferenceFailure(object, pool, text, "row %d is out of range; list '%s' has %d row(s), numbered from 1.",
                               row, name.c_str(), rows);
        return false;
    }
    int32_t cells = database->GetRowColumnCount(id, row - 1);
    if (column <= 0 || column > cells) {
        ReportReferenceFailure(object, pool, text,
                               "column %d is out of range; row %d has %d column(s), numbered from 1.", column, row,
                               cells);
        return false;
    }
    // Both indices count from 1 up to here and from 0 in the database: row 2, column 3 reads
    // Get(id, 1, 2).
    ListDatabase::ListItem cell = database->Get(id, row - 1, column - 1);
    Handle<StringObject> value = cell.GetAsString(pool, true);
    // A numeric cell may hold a value that is not constant, so the result depends on that value as
    // well as on variables used as indices.
    if (references != nullptr && cell.kind == ListDatabase::ListItem::kNumber && !cell.value.IsConstant()) {
        references->push_back(cell.value);
    }
    // A cell that gives no string leaves the address text in result, and the form still counts as
    // resolved.
    if (value.Valid()) {
        result->Set(value);
    }
    return true;
}

} // namespace

int32_t CheckAddressableString(const char* text, int32_t pool)
{
    if (StartsWith(text, kTextPrefix)) {
        // A bare prefix names nothing, so at least one character must follow it.
        return std::strlen(text) <= kPrefixLength ? kMalformedAddress : kWellFormedAddress;
    }
    if (!StartsWith(text, kListPrefix)) {
        return kNotAddressable;
    }
    if (std::strlen(text) <= kPrefixLength) {
        return kMalformedAddress;
    }
    std::vector<Handle<StringObject>> tokens;
    StringObject::CreateFromCString(text, pool)->Tokenize(tokens, kListDelimiters);
    const struct {
        size_t index;
        const char* delimiter;
    } delimiters[] = {{1, ":"}, {3, "["}, {5, "]"}, {6, "["}, {8, "]"}};
    if (tokens.size() != kListTokenCount) {
        return kMalformedAddress;
    }
    // Nine tokens alone do not prove the form: "list:a]1[]2[" also splits into nine, but has ]
    // where token 3 must be [.
    for (const auto& expected : delimiters) {
        if (!tokens[expected.index]->Equals(expected.delimiter)) {
            return kMalformedAddress;
        }
    }
    return kWellFormedAddress;
}

Handle<StringObject> ResolveAddressableString(const char* text, const Handle<GameObject>& object, int32_t pool,
                                              std::vector<ValueReference>* references)
{
    Handle<StringObject> result = StringObject::CreateFromCString(text, pool);
    if (result->StartsWith(kListPrefix)) {
        // Resolved into a copy, so a failure keeps the whole text.
        Handle<StringObject> resolved = StringObject::CreateFromCString(text, pool);
        if (ResolveListForm(resolved, object, pool, references)) {
            return resolved;
        }
        // Variables read before the failure stay in references, and the constant comes after them.
        if (references != nullptr) {
            references->push_back(ValueReference());
        }
        return result;
    }
    if (result->StartsWith(kTextPrefix)) {
        Handle<StringObject> key = result->SubString(kPrefixLength, result->Length());
        key->Trim();
        Handle<TextDatabaseManager> texts = RootServices::Of<TextDatabaseManager>(pool);
        // Without a manager or a current database the result is "" and not the address text.
        Handle<TextDatabase> database = texts.Valid() ? texts->GetCurrentTextDatabase() : Handle<TextDatabase>();
        result->Set(database.Valid() ? database->GetText(key->CString()) : "");
    }
    return result;
}

void ReportReferenceFailure(const Handle<GameObject>& object, int32_t pool, const char* text, const char* format, ...)
{
    if (!object.Valid() || format == nullptr) {
        return;
    }
    char message[kMessageSize];
    va_list arguments;
    va_start(arguments, format);
    // A longer message is cut to 511 characters plus the terminator. A negative return means the
    // formatting failed, and the line is then reported with an empty message.
    if (std::vsnprintf(message, sizeof(message), format, arguments) < 0) {
        message[0] = '\0';
    }
    va_end(arguments);
    const Handle<StringObject>& name = GameObjectAccess::Get().GetName(object);
    DebugManager::ReportDesignerError(pool, "** Reference \"%s\" in object '%s': %s", text != nullptr ? text : "",
                                      name.Valid() ? name->CString() : "", message);
}

} // namespace KS
