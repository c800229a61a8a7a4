/*
 * Checks the package descriptions and writes them into the game library. WriteLibrary first checks
 * ids, library entries and slots, and returns before writing anything if any check fails. It then
 * writes each (library entry, description, language variant) job in parallel through WritePackage;
 * each job has its own PackageWriter and WriteContext and stores into its own slot of the result
 * vectors. Last, it walks every library entry in order and adds either the written package or one
 * shared empty package.
 */
#include "tools/bundle/BundleWriter.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "tools/common/Parallel.h"
#include "tools/packwriter/PackageWriter.h"

namespace bundle {

namespace {

// Linear search. An id with no description counts as 0 entries, so every reference into it fails
// to resolve in WriteContext::DependencyIndex.
int EntryCountOf(uint32_t id, const std::vector<Description>& all) {
    for (const Description& p : all) {
        if (p.GetId() == id) {
            return static_cast<int>(p.GetEntries().size());
        }
    }
    return 0;
}

// Ten characters at most ("0xffffffff") plus the terminator, so 16 is enough.
std::string Hex(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", id);
    return text;
}

} // namespace

tools::Bytes WritePackage(const Description& package, Language language,
                          const std::vector<Description>& all, std::vector<std::string>& errors) {
    // The order follows GetDependencies because WriteContext numbers dependency entries
    // cumulatively in this order.
    std::vector<std::pair<uint32_t, int>> dependencies;
    for (uint32_t id : package.GetDependencies()) {
        dependencies.emplace_back(id, EntryCountOf(id, all));
    }
    WriteContext context(language, dependencies);
    PackageWriter w;
    // The writer gets the dependency entry total before any entry is written, since own inline
    // objects are numbered after the dependency entries.
    w.SetDependencyEntries(context.DependencyEntries());
    for (const Obj& entry : package.GetEntries()) {
        w.Entry();
        RefTo(entry, context)(w, true);
    }
    // Each message is prefixed with the package and language, e.g. "hourglass (de): no entry 3 in
    // dependency 5".
    for (const std::string& e : context.Errors()) {
        errors.push_back(package.GetName() + " (" + LanguageCode(language) + "): " + e);
    }
    const PackageWriter::Bytes body = w.FinishBody();
    // The body is compressed with its own length given as the size.
    return PackageWriter::Compress(body, static_cast<int32_t>(body.size()), false, 9);
}

LibraryResult WriteLibrary(const std::vector<Description>& packages, int threads) {
    LibraryResult result;
    // Which description fills each library entry.
    std::map<int, std::pair<const Description*, int>> owners;
    std::map<uint32_t, std::string> ids;
    for (const Description& p : packages) {
        // A duplicate id is reported and the later description is skipped whole, so it claims no
        // library entries.
        if (!ids.emplace(p.GetId(), p.GetName()).second) {
            result.errors.push_back(p.GetName() + ": id " + Hex(p.GetId()) + " is also " +
                                    ids[p.GetId()] + "'s");
            continue;
        }
        // A language-dependent description at library entry 139 fills entries 139 to 143, one for
        // each Language value.
        const int variants = p.IsLanguageDependent() ? kLanguageCount : 1;
        for (int v = 0; v < variants; ++v) {
            const int entry = p.GetLibraryEntry() + v;
            if (entry < 0 || entry >= kLibraryEntries) {
                result.errors.push_back(p.GetName() + ": library entry " + std::to_string(entry) +
                                        " is outside the library");
            } else if (!owners.emplace(entry, std::make_pair(&p, v)).second) {
                result.errors.push_back(p.GetName() + ": library entry " + std::to_string(entry) +
                                        " is taken by " + owners[entry].first->GetName());
            }
        }
        // Example: id 0x00050005 gives library entry 0x50005 >> 15 = 10 but slot 5, so it is
        // rejected.
        if (!p.IsLanguageDependent() && p.GetLibraryEntry() != p.GetSlot()) {
            result.errors.push_back(p.GetName() +
                                    ": a package for every language sits at its slot");
        }
    }
    // On any error, the result has no library bytes and no packages.
    if (!result.errors.empty()) {
        return result;
    }

    // Write the variants on a few threads; each owns its package writer and context.
    std::vector<std::pair<int, std::pair<const Description*, int>>> jobs(owners.begin(),
                                                                         owners.end());
    // The jobs come from a std::map, so they are in ascending entry order; the merge loop below
    // depends on that. Each job writes only its own index, so no locking is needed.
    std::vector<WrittenPackage> written(jobs.size());
    std::vector<std::vector<std::string>> errors(jobs.size());
    tools::RunParallel(jobs.size(), threads, [&](size_t i) {
        const auto& [entry, owner] = jobs[i];
        const Description& p = *owner.first;
        // The variant index is the Language value (0 German ... 4 Italian). Other packages are
        // written in English.
        const Language language =
            p.IsLanguageDependent() ? static_cast<Language>(owner.second) : kEnglish;
        WrittenPackage& out = written[i];
        out.name = p.GetName();
        out.id = p.GetId();
        out.libraryEntry = entry;
        out.language = language;
        out.languageVariant = p.IsLanguageDependent();
        out.bytes = WritePackage(p, language, packages, errors[i]);
    });
    // Errors are merged after all jobs finish, in entry order, so their order does not depend on
    // thread timing.
    for (const auto& e : errors) {
        result.errors.insert(result.errors.end(), e.begin(), e.end());
    }

    LibraryWriter library;
    library.ShareIdenticalPackages(true);
    // Built once and added at every entry that no description fills.
    const PackageWriter::Bytes empty = PackageWriter().Finish();
    size_t at = 0;
    // Example: if written holds entries 0 and 2, entry 0 gets written[0], entry 1 the empty
    // package, and entry 2 written[1].
    for (int entry = 0; entry < kLibraryEntries; ++entry) {
        if (at < written.size() && written[at].libraryEntry == entry) {
            library.AddPackage(written[at].bytes);
            ++at;
        } else {
            library.AddPackage(empty);
        }
    }
    result.library = library.Build();
    result.packages = std::move(written);
    return result;
}

} // namespace bundle
