#include "mcpserver/ProjectFileTools.h"

#include <algorithm>
#include <string_view>

#include "core/EngineUtilities.h"
#include "core/PosixFile.h"
#include "mcp/mcp_exception.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolResults.h"
#include "mcpserver/Utf8Text.h"
#include "platform/FileDescription.h"
#include "platform/FileSystem_Base.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

constexpr size_t kSchemeLength = 7;  // "file://"
constexpr int64_t kDefaultPageSize = 500;

FolderDescription& ProjectListing(const char* what)
{
    ServerThread::Require(what);
    // The listing is the shell's, read on its main thread.
    return ServerThread::Editor()->GetProjectListing();
}

mcp::json FileResource(const FileDescription& file)
{
    // Linux names may hold any bytes; the protocol's serialiser would refuse the whole reply for one.
    mcp::json resource = mcp::json::object();
    resource["uri"] = Utf8Text("file://" + file.relativePath);
    resource["name"] = Utf8Text(file.name);
    resource["mimeType"] = MimeTypeFromExtension(file.extension);
    return resource;
}

int64_t IntegerArgument(const mcp::json& arguments, const char* name, int64_t fallback)
{
    const auto found = arguments.find(name);
    return found != arguments.end() && found->is_number() ? found->get<int64_t>() : fallback;
}

// Depth first in listing order; anything but folders and files is skipped.
template <typename Visit>
void ForEachProjectFile(const FolderDescription& folder, const Visit& visit)
{
    for (const std::unique_ptr<DirectoryItem>& child : folder.children) {
        if (const auto* subfolder = dynamic_cast<const FolderDescription*>(child.get())) {
            ForEachProjectFile(*subfolder, visit);
        } else if (const auto* file = dynamic_cast<const FileDescription*>(child.get())) {
            visit(*file);
        }
    }
}

[[noreturn]] void NotFound(const std::string& uri)
{
    throw mcp::mcp_exception(mcp::error_code::invalid_params, "Resource not found: " + uri);
}

[[noreturn]] void OpenFailed(const std::string& uri)
{
    throw mcp::mcp_exception(mcp::error_code::internal_error, "Failed to open resource: " + uri);
}

// The listed file the URI names, its links followed again now: one that has
// come to lead out of the project since the listing is none of its files.
std::string ResolvedFilePath(const FolderDescription& project, const DirectoryItem& item, const std::string& uri)
{
    const std::string folder = FileSystem_Base::ResolvedPath(project.fullPath);
    const std::string path = FileSystem_Base::ResolvedPath(item.fullPath);
    if (path.empty()) {
        OpenFailed(uri);  // deleted since the listing was read
    }
    if (!FileSystem_Base::IsInsideFolder(path, folder)) {
        NotFound(uri);
    }
    return path;
}

std::string ReadResource(const std::string& path, const std::string& uri)
{
    // Opened without blocking and checked on the descriptor: a FIFO would hold
    // the main thread at the open, and a device's read would never end.
    uint64_t size = 0;
    const int file = PosixFile::OpenRegularForReading(path.c_str(), &size, false);
    if (file < 0) {
        OpenFailed(uri);
    }
    if (size > kMaxResourceBytes) {
        PosixFile::Close(file);
        throw mcp::mcp_exception(mcp::error_code::invalid_params, "Resource too large: " + uri);
    }
    std::string bytes(size_t(size), '\0');
    // A file cut short meanwhile is answered as far as it goes; one grown is read to its size then.
    bytes.resize(PosixFile::ReadAt(file, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0));
    PosixFile::Close(file);
    return bytes;
}

} // namespace

void CollectProjectFiles(const FolderDescription& folder, mcp::json& files)
{
    ForEachProjectFile(folder, [&files](const FileDescription& file) { files.push_back(FileResource(file)); });
}

bool GlobMatch(const std::string& pattern, const std::string& text)
{
    // Only the last star is ever retried: a later star's match can always
    // stand in for an earlier one's, so the answers equal the full backtrack's.
    size_t p = 0;
    size_t t = 0;
    size_t star = std::string::npos;
    size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

const char* MimeTypeFromExtension(const std::string& extension)
{
    static const struct {
        const char* extension;
        const char* mimeType;
    } kTypes[] = {
        {"png", "image/png"},   {"jpg", "image/jpeg"},     {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},   {"bmp", "image/bmp"},      {"webp", "image/webp"},
        {"tga", "image/x-tga"}, {"psd", "image/vnd.adobe.photoshop"},
        {"mp3", "audio/mpeg"},  {"wav", "audio/wav"},      {"ogg", "audio/ogg"},
        {"flac", "audio/flac"}, {"txt", "text/plain"},     {"csv", "text/csv"},
        {"ttf", "font/ttf"},    {"otf", "font/otf"},
    };
    for (const auto& type : kTypes) {
        if (extension == type.extension) {
            return type.mimeType;
        }
    }
    return "application/octet-stream";
}

bool IsValidUTF8(const std::string& bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

mcp::json get_project_files_handler(const mcp::json& arguments, const std::string&)
{
    const FolderDescription& project = ProjectListing("get_project_files");
    const std::string glob = ToolArguments::String(arguments, "glob");
    const std::string mimeType = ToolArguments::String(arguments, "mimeType");
    const int64_t offset = std::max<int64_t>(IntegerArgument(arguments, "offset", 0), 0);
    const int64_t limit = std::max<int64_t>(IntegerArgument(arguments, "limit", kDefaultPageSize), 1);
    // Every match is counted, only the page's are built: a listing is tens of thousands of files.
    int64_t total = 0;
    mcp::json page = mcp::json::array();
    ForEachProjectFile(project, [&](const FileDescription& file) {
        const bool passes = (glob.empty() || GlobMatch(glob, file.relativePath)) &&
                            (mimeType.empty() ||
                             std::string_view(MimeTypeFromExtension(file.extension)).substr(0, mimeType.size()) ==
                                 mimeType);
        if (!passes) {
            return;
        }
        if (total >= offset && total - offset < limit) {
            page.push_back(FileResource(file));
        }
        ++total;
    });
    mcp::json result = mcp::json::object();
    result["totalMatches"] = total;
    result["offset"] = offset;
    const int64_t next = offset + int64_t(page.size());
    result["files"] = std::move(page);
    if (next < total) {
        result["nextOffset"] = next;
    }
    return JsonTextResult(result);
}

mcp::json resources_list_handler(const mcp::json& params, const std::string&)
{
    mcp::json resources = mcp::json::array();
    CollectProjectFiles(ProjectListing("resources/list"), resources);
    mcp::json result = mcp::json::object();
    result["resources"] = std::move(resources);
    if (params.is_object() && params.contains("cursor")) {
        result["nextCursor"] = "";
    }
    return result;
}

mcp::json resources_read_handler(const mcp::json& params, const std::string&)
{
    FolderDescription& project = ProjectListing("resources/read");
    if (!params.is_object() || !params.contains("uri")) {
        throw mcp::mcp_exception(mcp::error_code::invalid_params, "Missing 'uri' parameter");
    }
    const std::string uri = params.at("uri").get<std::string>();
    const std::string path = uri.compare(0, kSchemeLength, "file://") == 0 ? uri.substr(kSchemeLength) : uri;
    const auto* file = dynamic_cast<const FileDescription*>(project.FindItem(path.c_str()));
    if (file == nullptr) {
        NotFound(uri);
    }
    const std::string bytes = ReadResource(ResolvedFilePath(project, *file, uri), uri);
    const std::string mimeType = MimeTypeFromExtension(file->extension);
    mcp::json content = mcp::json::object();
    content["uri"] = uri;
    content["mimeType"] = mimeType;
    if (mimeType.compare(0, 5, "text/") == 0 && IsValidUTF8(bytes)) {
        content["text"] = bytes;
    } else {
        content["blob"] = Base64Encode(bytes.data(), bytes.size());
    }
    mcp::json result = mcp::json::object();
    // Pushed, not listed: an initializer list would copy a blob of up to 22 MiB.
    result["contents"] = mcp::json::array();
    result["contents"].push_back(std::move(content));
    return result;
}

mcp::json resources_templates_list_handler(const mcp::json&, const std::string&)
{
    mcp::json result = mcp::json::object();
    result["resourceTemplates"] = mcp::json::array();
    return result;
}

} // namespace KS
