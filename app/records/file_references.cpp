// File references: building and storing their flavours, reading them back
// and resolving a reference to a file by trying its forms in order.
#include "app/records/file_references.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/files/host_lookups.h"
#include "app/files/sharing.h"
#include "app/records/named_objects.h"
#include "app/slots/typed_slots.h"
#include "app/support/memory_calls.h"
#include "engine/database_file.h"
#include "engine/file_layer.h"
#include "toolbox/strings.h"

namespace {

using objects::kFileReference;

// Longest name or alternative name flavour, length byte included.
constexpr size_t kMaxNameFlavor = 260;
// Longest full or relative path flavour that is used.
constexpr size_t kMaxPathFlavor = 255;

// Compares length-prefixed names without regard to case, while accents still count; zone names go
// through it too.
bool SameFileName(const uint8_t* a, const uint8_t* b) {
    return EqualString(a, b, false, true);
}

// Adds a copy of bytes as a handle flavour; nothing when memory is short.
void AddBytes(FlavorList* list, OSType type, const void* bytes, size_t size) {
    // The handle belongs to this function until the list accepts it. When AddScrapFlavor refuses,
    // it is disposed here, so a failed add leaves nothing behind. The caller gets no result and
    // has to compare the list's count to notice.
    Handle h = NewHandle(uint32_t(size));
    if (!h) return;
    std::memcpy(*h, bytes, size);
    if (!AddScrapFlavor(list, type, reinterpret_cast<uintptr_t>(h), kFlavorHandle))
        DisposeHandle(h);
}

// With lengthByte the count is stored too, so "abc" gives 4 bytes and an empty string still gives
// a flavour of one zero byte. Without it "abc" gives 3 bytes and an empty string adds nothing.
void AddPascal(FlavorList* list, OSType type, const uint8_t* text, bool lengthByte) {
    if (lengthByte)
        AddBytes(list, type, text, 1u + text[0]);
    else if (text[0] > 0)
        AddBytes(list, type, text + 1, text[0]);
}

// The flavour's bytes; nothing when the reference or the flavour is absent.
std::optional<std::string> ReadFlavor(DocumentRecord* doc, uint8_t kind, const uint8_t* name,
                                      OSType type) {
    Handle h = nullptr;
    int32_t length = 0;
    // Keeps absent apart from empty: a failed read gives nullopt, while a flavour without data
    // gives an empty string. The bytes are copied out before the handle is disposed, so callers
    // own no handle.
    if (!ReadObjectFlavor(doc, kind, name, type, &h, &length)) return std::nullopt;
    std::string bytes;
    if (h && *h && length > 0) bytes.assign(reinterpret_cast<const char*>(*h), size_t(length));
    if (h) DisposeHandle(h);
    return bytes;
}

// A length-prefixed name flavour ("NAME", "MARI"): its size must be its
// length plus one, at most 260 bytes; otherwise the name is empty.
bool ReadNameFlavor(DocumentRecord* doc, uint8_t kind, const uint8_t* name, OSType type,
                    uint8_t* out) {
    // Emptied first because ResolveFileReference ignores the result and tests only the length
    // byte.
    out[0] = 0;
    const auto bytes = ReadFlavor(doc, kind, name, type);
    // Bytes 3,'a','b','c' pass, since 4 is 3 + 1; a further byte would make the name invalid. As
    // the length byte ends at 255, no more than 256 bytes are copied, which fits the callers'
    // buffers.
    if (!bytes || bytes->empty() || bytes->size() > kMaxNameFlavor ||
        bytes->size() != size_t(uint8_t((*bytes)[0])) + 1)
        return false;
    std::memcpy(out, bytes->data(), bytes->size());
    return true;
}

void SetRefKey(FileSpec* spec, const uint8_t* name) {
    uint8_t* key = spec->bytes + file_spec::kRefKey;
    // The whole field is cleared so that no tail of a longer key remains; a name over kRefKeyMax
    // characters is cut to fit.
    std::memset(key, 0, file_spec::kRefKeyMax + 1);
    key[0] = uint8_t(std::min<size_t>(name[0], file_spec::kRefKeyMax));
    std::memcpy(key + 1, name + 1, key[0]);
}

void SetName(FileSpec* spec, const uint8_t* name) {
    // Clears the old name before the new one is read, so name must not point into this spec's own
    // name. Callers pass a separate buffer.
    std::memset(spec->bytes, 0, 256);
    SetFileSpecName(spec, name);
}

// A local spec of name in folder.
FileSpec LocalSpec(std::string_view folder, const uint8_t* name) {
    FileSpec spec{};
    SetFileSpecKind(&spec, kFileSpecLocal);
    SetFileSpecFolder(&spec, folder);
    SetFileSpecName(&spec, name);
    return spec;
}

std::string CurrentFolder() {
    FileSpec cwd{};
    GetCurrentDirSpec(&cwd);
    // Copied into a string of its own, because the spec it comes from ends with this function.
    return std::string(FileSpecFolder(&cwd));
}

std::string ProgramFolder() {
    FileSpec program{};
    GetProgramFolderSpec(&program);
    return std::string(FileSpecFolder(&program));
}

// The referring document's folder as a base for relative forms.
std::string ReferringFolder(const DocumentRecord* doc) {
    // Empty for a document that isn't local; ResolveFileReference then skips this folder when it
    // tries the bare file name.
    return FileSpecKind(&doc->spec) == kFileSpecLocal ? std::string(FileSpecFolder(&doc->spec))
                                                      : std::string();
}

bool IsGuest(const DocumentRecord* doc) {
    return FileSpecKind(&doc->spec) == kFileSpecHost;
}

// Whether the file is a database file of this program.
bool IsDatabaseFile(const FileSpec* spec) {
    // LocalHBCheck gets a copy, so the caller's spec can't be changed; the version text it fills
    // in is dropped.
    FileSpec copy = *spec;
    uint8_t version[256] = {};
    return LocalHBCheck(&copy, version) == 0;
}

}  // namespace

// ---- Storing ------------------------------------------------------------------------------

bool BuildReferenceFlavors(DocumentRecord* doc, const FileSpec* source, FlavorList* list) {
    // Fills the list with path forms for a local file, then the name, then the folder or zone.
    // Success needs both a name and a place. On failure the list may already hold flavours, and
    // the caller must dispose of them.
    ClearFlavorList(list);
    FileSpec spec = *source;
    const bool local = FileSpecKind(&spec) == kFileSpecLocal;
    // A folder of fewer than 3 characters, such as "C:", can't be a full path with a root like
    // "C:\", so the current folder takes its place.
    if (local && FileSpecFolder(&spec).size() < 3) SetFileSpecFolder(&spec, CurrentFolder());
    uint8_t path[256];
    if (local) {
        // Each path form is optional: one that can't be built is left out, and the reference can
        // still be stored with the others.
        if (BuildMacPath(&spec, path)) AddPascal(list, refs::kFullPath, path, false);
        FileSpec shortSpec = spec;
        const bool haveShort = ShortPathSpec(&shortSpec);
        if (haveShort && BuildMacPath(&shortSpec, path))
            AddPascal(list, refs::kShortFullPath, path, false);
        if (MakeRelativePath(&spec, &doc->spec, path))
            AddPascal(list, refs::kRelativePath, path, false);
        // The short relative form needs short paths on both sides, because it is worked out
        // between the two short specs.
        FileSpec shortReferring = doc->spec;
        if (haveShort && ShortPathSpec(&shortReferring) &&
            MakeRelativePath(&shortSpec, &shortReferring, path))
            AddPascal(list, refs::kShortRelativePath, path, false);
        // The zone of a local file is stored only when this document has an alternative slot and
        // the file exists as a database file. If the file yields no zone of its own, the local
        // zone name stands in.
        if (HasAltSlot(doc) && OSExists(&spec) && IsDatabaseFile(&spec)) {
            uint8_t zone[256] = {};
            if (!ReadFileZone(&spec, zone)) LocalZoneName(zone);
            AddPascal(list, refs::kZone, zone, true);
        }
    }
    const uint8_t* name = FileSpecName(&spec);
    if (name[0] == 0) return false;
    // AddBytes reports no failure, so the count before and after shows whether the name really
    // went in.
    const uint16_t before = list->count;
    AddPascal(list, refs::kName, name, true);
    const bool haveName = list->count > before;
    // Taken after the path forms and any zone added above, so only the folder or host zone added
    // below counts as the place.
    const uint16_t beforeWhere = list->count;
    if (local) {
        const std::string folder(FileSpecFolder(&spec));
        // The terminator is stored as well: "C:\Data" takes 8 bytes. Even an empty folder
        // therefore gives a flavour, and ResolveFileReference reads the text up to that
        // terminator.
        AddBytes(list, refs::kFolder, folder.c_str(), folder.size() + 1);
    } else if (FileSpecKind(&spec) == kFileSpecHost) {
        AddPascal(list, refs::kZone, spec.bytes + file_spec::kZone, true);
    }
    return haveName && list->count > beforeWhere;
}

bool AddFileReferenceItems(DocumentRecord* doc, const FileSpec* spec, FlavorList* list) {
    // Built in a list of its own, so that a failed build or too many flavours leaves the caller's
    // list as it was.
    FlavorList items;
    const bool built = BuildReferenceFlavors(doc, spec, &items);
    if (!built || list->count + items.count > kMaxFlavors) {
        DisposeFlavorList(&items);
        return false;
    }
    // The handles themselves move over, not copies of their contents. That is why items isn't
    // disposed of on this path.
    for (uint16_t i = 0; i < items.count; ++i)
        AddScrapFlavor(list, items.items[i].type, items.items[i].data, items.kinds[i]);
    return true;
}

namespace {

// Stores the flavours as the object name: new with sharing, or replacing.
bool StoreReference(DocumentRecord* doc, const FileSpec* spec, uint8_t* name, bool isNew,
                    bool releaseFirst) {
    FlavorList list;
    const bool built = BuildReferenceFlavors(doc, spec, &list);
    if (!built) {
        DisposeFlavorList(&list);
        return false;
    }
    // The old use is given up only once the new flavours are built; a file that can't be described
    // leaves the existing reference counted as before.
    if (releaseFirst && name[0] != 0) ReleaseFileReferenceUse(doc, name);
    PrepareFlavorList(&list);
    // Storing turns the items into lengths: the memory is freed through a copy.
    FlavorList memory = list;
    const bool saved = SaveNamedObject(doc, kFileReference, name, &list, isNew, false) == 0;
    DisposeFlavorList(&memory);
    return saved;
}

}  // namespace

void AddFileReference(DocumentRecord* doc, const FileSpec* spec, uint8_t* name) {
    StoreReference(doc, spec, name, true, true);
}

// Keeps the object's name and rewrites its flavours, without touching its use count here. An empty
// name refers to nothing and is ignored.
void ReplaceFileReference(DocumentRecord* doc, const FileSpec* spec, const uint8_t* name) {
    if (name[0] == 0) return;
    // StoreReference takes a writable name, so it works on a copy and the caller's stays
    // unchanged.
    uint8_t copy[256];
    std::memcpy(copy, name, 1u + name[0]);
    StoreReference(doc, spec, copy, false, false);
}

// An empty name means no reference: there is nothing to count, and that is a success.
bool AddFileReferenceUse(DocumentRecord* doc, const uint8_t* name) {
    return name[0] == 0 || AddObjectUse(doc, kFileReference, name);
}

void ReleaseFileReferenceUse(DocumentRecord* doc, const uint8_t* name) {
    if (name[0] != 0) ReleaseObjectUse(doc, kFileReference, name);
}

// ---- Reading ------------------------------------------------------------------------------

bool ReadReferenceName(DocumentRecord* doc, uint8_t kind, const uint8_t* name, uint8_t* fileName) {
    return ReadNameFlavor(doc, kind, name, refs::kName, fileName);
}

bool ReadReferenceZoneSpec(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FileSpec* out) {
    // The name is read into a local buffer, and out is written only after name and zone have both
    // passed. On failure the caller's spec keeps its contents, which GetFileSpecRecord relies on.
    uint8_t fileName[kMaxNameFlavor + 1];
    if (!ReadNameFlavor(doc, kind, name, refs::kName, fileName)) return false;
    const auto zone = ReadFlavor(doc, kind, name, refs::kZone);
    // Unlike a name, the zone flavour may be longer than its length byte says, but not shorter.
    // The kZoneMax limit keeps the copy below inside the zone field.
    if (!zone || zone->empty() || size_t(uint8_t((*zone)[0])) + 1 > zone->size() ||
        uint8_t((*zone)[0]) > file_spec::kZoneMax)
        return false;
    std::memset(out->bytes, 0, kFileSpecSize);
    SetFileSpecName(out, fileName);
    SetFileSpecKind(out, kFileSpecHost);
    std::memcpy(out->bytes + file_spec::kZone, zone->data(), 1u + uint8_t((*zone)[0]));
    std::memcpy(out->bytes + file_spec::kAddress, AnyHostAddress(), file_spec::kAddressSize);
    return true;
}

// ---- Resolving ----------------------------------------------------------------------------

int16_t TryOpen(FileSpec* spec, bool variants, const uint8_t* alternateName) {
    // Tests a local spec by opening the file and closing it at once. With variants, a file not
    // found is tried under the alternative name and then with its extension toggled. Other
    // results, such as in use, end the attempts.
    if (FileSpecKind(spec) != kFileSpecLocal) return refs::kNotTried;
    const auto attempt = [](FileSpec* form) {
        HANDLE ref = nullptr;
        const int16_t r = OSOpen(form, &ref, 1);
        if (r == 0) OSClose(ref);
        return r;
    };
    FileSpec form = *spec;
    int16_t result = attempt(&form);
    if (result == refs::kNotFound && variants && alternateName && alternateName[0] != 0) {
        form = *spec;
        SetName(&form, alternateName);
        result = attempt(&form);
    }
    if (result == refs::kNotFound && variants) {
        uint8_t toggled[256];
        // Toggled from the original name, not from the alternative one tried above.
        std::memcpy(toggled, FileSpecName(spec), 1u + FileSpecName(spec)[0]);
        if (ToggleExtension(toggled)) {
            form = *spec;
            SetName(&form, toggled);
            result = attempt(&form);
        }
    }
    // The caller's spec takes the last form tried, also when it wasn't found, so its name may now
    // be a variant. Other errors leave the spec alone.
    if (result == 0 || result == refs::kNotFound || result == refs::kInUse) *spec = form;
    return result;
}

namespace {

// One resolution's state: the last result and the FileSpec it reached.
struct Search {
    int16_t result = refs::kNotTried;
    FileSpec reached{};
    bool noVariants = false;
    const uint8_t* alternateName = nullptr;

    // In use counts as an answer, because the file was reached. Not found is final only without
    // variants; otherwise the later forms still get their turn.
    bool Done() const {
        return result == 0 || result == refs::kInUse || (result == refs::kNotFound && noVariants);
    }
    // Each real attempt replaces the earlier result and spec, while a form that wasn't tried
    // leaves both alone.
    void Try(FileSpec form) {
        const int16_t r = TryOpen(&form, !noVariants, alternateName);
        if (r == refs::kNotTried) return;
        result = r;
        reached = form;
    }
    void Found(const FileSpec& spec) {
        result = 0;
        reached = spec;
    }
};

// A path flavour as a spec: relative to base (when not empty) or absolute.
void TryPathFlavor(Search& s, DocumentRecord* doc, uint8_t kind, const uint8_t* name, OSType type,
                   std::string_view base) {
    // Checked here so that the caller can list the path forms in order of preference without
    // testing between them.
    if (s.Done()) return;
    const auto bytes = ReadFlavor(doc, kind, name, type);
    if (!bytes || bytes->empty() || bytes->size() > kMaxPathFlavor) return;
    FileSpec form{};
    SetFileSpecKind(&form, kFileSpecLocal);
    SetFileSpecFolder(&form, base);
    // The path is placed in the name field as a length-prefixed string, which ConvertMacPath
    // converts in place. The limit of 255 above is what one length byte can hold.
    form.bytes[0] = uint8_t(bytes->size());
    std::memcpy(form.bytes + 1, bytes->data(), bytes->size());
    const int16_t converted = ConvertMacPath(&form);
    // A conversion that reports not found is still tried, since TryOpen may find the file under a
    // variant name.
    if (converted == 0 || converted == refs::kNotFound) s.Try(form);
}

DocumentRecord* OpenDocumentWith(const FileSpec* spec) {
    return FindOpenFileBySpec(spec, false, false);
}

// The network steps: open documents first, then the hosts.
void SearchNetwork(Search& s, DocumentRecord* doc, uint8_t kind, const uint8_t* name,
                   const uint8_t* fileName) {
    uint8_t toggled[256];
    std::memcpy(toggled, fileName, 1u + fileName[0]);
    const bool haveToggled = fileName[0] != 0 && ToggleExtension(toggled);
    // A file in use may be one this program has open itself, so its document is looked for under
    // the reached name and then the toggled one.
    if (s.result == refs::kInUse) {
        DocumentRecord* open = OpenDocumentWith(&s.reached);
        if (!open && haveToggled) {
            FileSpec other = s.reached;
            SetName(&other, toggled);
            open = OpenDocumentWith(&other);
        }
        if (open) s.Found(open->spec);
    }
    if (s.result != 0 && fileName[0] != 0) {
        // Matches by name alone, whatever the folder; the first suitable document in the list
        // wins.
        for (DocumentRecord* d = OpenFileListHead(); d; d = d->next)
            if (SameFileName(FileSpecName(&d->spec), fileName) && (IsGuest(d) || HasAltSlot(d))) {
                s.Found(d->spec);
                break;
            }
    }
    if (s.result != 0 && fileName[0] != 0 && IsGuest(doc)) {
        // Starts from the referring document's spec to ask the same host, with the reference key
        // cleared so that the document's own key isn't carried along.
        FileSpec onHost = doc->spec;
        std::memset(onHost.bytes + file_spec::kRefKey, 0, file_spec::kRefKeyMax + 1);
        for (const uint8_t* candidate :
             {static_cast<const uint8_t*>(fileName),
              haveToggled ? static_cast<const uint8_t*>(toggled) : nullptr, s.alternateName}) {
            // The list has a null entry when no toggled name exists, and the alternative name may
            // be empty.
            if (!candidate || candidate[0] == 0) continue;
            SetName(&onHost, candidate);
            if (FindFileOnItsHost(&onHost)) {
                s.Found(onHost);
                break;
            }
        }
    }
    bool local = false;
    FileSpec zoned{};
    if (s.result != 0 && ReadReferenceZoneSpec(doc, kind, name, &zoned)) {
        uint8_t own[file_spec::kZoneMax + 1] = {};
        LocalZoneName(own);
        const uint8_t* zone = zoned.bytes + file_spec::kZone;
        static const uint8_t kAnyZone[] = {1, '*'};
        // The file's zone is this machine's own or "*": no hosts are listed for it here, and the
        // flag allows the search of any host at the end.
        if (SameFileName(zone, own) || SameFileName(zone, kAnyZone)) {
            local = true;
        } else if (HostList hosts = ListHosts(zone, 0); !hosts.hosts.empty()) {
            FileSpec candidate = zoned;
            bool found = FindHostFile(-1, hosts, &candidate, false) == HostPick::kFile;
            if (!found && haveToggled) {
                // Starts again from the stored spec, as the first call was free to change the
                // candidate.
                candidate = zoned;
                SetName(&candidate, toggled);
                found = FindHostFile(-1, hosts, &candidate, false) == HostPick::kFile;
            }
            DisposeHostList(&hosts);
            if (found) s.Found(candidate);
        }
    }
    if (s.result != 0 && fileName[0] != 0) {
        // Until something was tried, reached is all zeros and can't be compared. Otherwise a spec
        // equal to the referring document or another open one is answered from that document,
        // before hosts are searched.
        if (s.result != refs::kNotTried && SameFileSpec(&s.reached, &doc->spec)) {
            s.Found(doc->spec);
        } else if (DocumentRecord* open =
                       s.result != refs::kNotTried ? OpenDocumentWith(&s.reached) : nullptr) {
            s.Found(open->spec);
        } else if (IsGuest(doc) || local) {
            FileSpec anywhere{};
            SetFileSpecName(&anywhere, fileName);
            SetFileSpecKind(&anywhere, kFileSpecHost);
            std::memcpy(anywhere.bytes + file_spec::kAddress, AnyHostAddress(),
                        file_spec::kAddressSize);
            if (SearchHostsForFile(&anywhere)) s.Found(anywhere);
        }
    }
}

}  // namespace

bool ResolveFileReference(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FileSpec* out,
                          bool noVariants, bool, bool searchNetwork) {
    // Tries the sources in a fixed order: a file mapping, relative paths, stored folder, full
    // paths, known folders, then the network. Once a form settles the search, the later local ones
    // are skipped.
    std::memset(out->bytes, 0, kFileSpecSize);
    if (name[0] == 0) return false;
    uint8_t fileName[kMaxNameFlavor + 1];
    uint8_t alternateName[kMaxNameFlavor + 1];
    ReadNameFlavor(doc, kind, name, refs::kName, fileName);
    ReadNameFlavor(doc, kind, name, refs::kAlternateName, alternateName);

    // A mapping overrides every stored path. One without a target gives a spec with the name and
    // no folder and reports failure, so nothing is searched.
    if (DocumentRecord* target = nullptr;
        fileName[0] != 0 && FindFileMapping(doc, fileName, &target)) {
        if (!target) {
            *out = LocalSpec("", fileName);
            SetRefKey(out, name);
            return false;
        }
        *out = target->spec;
        SetRefKey(out, name);
        return true;
    }

    Search s;
    s.noVariants = noVariants;
    s.alternateName = alternateName;
    const std::string referringFolder = ReferringFolder(doc);
    // Relative forms come first, so a reference follows files that were moved together with the
    // referring document.
    TryPathFlavor(s, doc, kind, name, refs::kRelativePath, referringFolder);
    TryPathFlavor(s, doc, kind, name, refs::kShortRelativePath, referringFolder);
    if (!s.Done() && fileName[0] != 0) {
        if (const auto folder = ReadFlavor(doc, kind, name, refs::kFolder)) {
            const std::string text(folder->c_str());  // up to its terminator
            s.Try(LocalSpec(text.empty() ? CurrentFolder() : text, fileName));
        }
    }
    TryPathFlavor(s, doc, kind, name, refs::kFullPath, "");
    TryPathFlavor(s, doc, kind, name, refs::kShortFullPath, "");
    if (fileName[0] != 0)
        for (const std::string& folder : {referringFolder, ProgramFolder(), CurrentFolder()})
            if (!s.Done() && !folder.empty()) s.Try(LocalSpec(folder, fileName));

    // Runs for a file in use too, although the local search counts that as settled: the file may
    // belong to an open document.
    if (searchNetwork && sharing::NetworkLoaded() && s.result != 0)
        SearchNetwork(s, doc, kind, name, fileName);

    if (s.result == 0 || s.result == refs::kInUse || (s.result == refs::kNotFound && noVariants)) {
        *out = s.reached;
    } else if (fileName[0] != 0) {
        *out = LocalSpec(IsGuest(doc) ? ProgramFolder() : referringFolder, fileName);
        s.result = refs::kNotFound;
    }
    SetRefKey(out, name);
    // True doesn't mean that the file exists: any known file name is enough, even when every
    // attempt failed. The result is false only if there was no name and nothing could be tried.
    return !(s.result == refs::kNotTried && fileName[0] == 0);
}

bool GetFileSpecRecord(slots::Slot slot, uint8_t* key, uint8_t* record, DocumentRecord* document) {
    if (!GetFileSpecRecord(slot, key, record)) return false;
    uint32_t flags = 0;
    // Copied out because the flags may not be aligned for a direct read within the record's bytes.
    std::memcpy(&flags, record + step_record::kFlags, sizeof flags);
    if (!document || !(flags & step_record::kHasFileReference)) return true;
    const uint8_t* name = record + step_record::kReferenceName;
    auto* spec = reinterpret_cast<FileSpec*>(record + step_record::kFileSpec);
    uint8_t& kind = spec->bytes[file_spec::kKind];
    // A running script gets the reference fully resolved, which may open files and ask hosts.
    // Otherwise only the stored name and zone are shown, without any search.
    if (ScriptRunning()) {
        if (!ResolveFileReference(document, objects::kFileReference, name, spec,
                                  (flags & step_record::kNoVariants) != 0, false,
                                  (flags & step_record::kSearchNetwork) != 0))
            kind = kFileSpecNone;
    } else {
        // The name is written straight to the start of the spec inside the record.
        if (ReadReferenceName(document, objects::kFileReference, name, spec->bytes))
            kind = kFileSpecLocal;
        FileSpec onHost{};
        // A stored zone takes precedence and replaces the local spec just filled in.
        if (ReadReferenceZoneSpec(document, objects::kFileReference, name, &onHost)) *spec = onHost;
    }
    return true;
}
