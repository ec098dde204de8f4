#pragma once
// One commit over several files of the data folder: either every file gets its new contents or none does,
// also when the program is killed or the disk fills up half way.
//
// stage() writes each new contents to a temporary beside its file ("<name>.kwneu") and drops files whose
// bytes are already on disk. commit() syncs every temporary to disk, then writes the commit list ("Schreibvorgang.lst") naming
// every staged file: from that moment the commit counts as done. The files are swapped in (the old one kept
// as "<name>.kwalt" until the end), and the list is removed. A rename that fails turns the list into a
// rollback list and puts the old files back. RecoverCommit(), run before the years are loaded, finishes a
// commit whose list survived a crash (or completes its rollback) and drops temporaries without a list.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QFile;

namespace kw {

inline constexpr char kCommitListName[] = "Schreibvorgang.lst";
inline constexpr char kCommitNewSuffix[] = ".kwneu";
inline constexpr char kCommitOldSuffix[] = ".kwalt";

// The steps of a commit a test can make fail (or kill the process at).
enum class CommitStep {
    WriteTemp,    // writing the temporary of one file
    WriteList,    // writing the commit list
    MoveOldAside, // renaming one file to its ".kwalt"
    MoveNewIn,    // renaming one temporary over its file
    RemoveList,   // removing the commit list at the end
    RemoveOld,    // removing one ".kwalt" at the end
};

// Called before each step with the file name concerned (the list's name for list steps); returning true
// makes the step fail. Empty function: no faults. For tests only.
using CommitFaultHook = std::function<bool(CommitStep step, const QString& fileName)>;
void setCommitFaultHook(CommitFaultHook hook);

class FileCommit {
public:
    explicit FileCommit(QString dir);
    // An unfinished commit removes its temporaries: no file changes.
    ~FileCommit();
    FileCommit(const FileCommit&) = delete;
    FileCommit& operator=(const FileCommit&) = delete;

    // Writes the new contents of the file called name (a plain name in the folder, found there without regard
    // to case) to its temporary. Unchanged contents are not staged. False with a German error text on failure;
    // the commit is then void and commit() fails.
    bool stage(const QString& name, const QByteArray& data);
    // Swaps every staged file in, ".bak" copies first. False with a German error text when no file changed.
    bool commit();
    // Removes the temporaries; no file changes.
    void abort();

    // Names of the staged (changed) files.
    QStringList stagedNames() const;
    bool failed() const { return failed_; }
    QString error() const { return error_; }

private:
    struct Entry {
        QString name;   // as on disk (existing case) or as given
        bool existed;   // the file was there before
        std::shared_ptr<QFile> temp; // the temporary, open until it is synced
    };
    bool fail(const QString& text);
    QString path(const QString& name) const;
    bool writeList(bool rollback);
    bool rollBack(std::size_t movedOld, std::size_t movedNew);
    bool swapFailed(const QString& target, const QString& why, std::size_t movedOld, std::size_t movedNew);

    QString dir_;
    std::vector<Entry> entries_;
    QString error_;
    bool failed_ = false;
    bool done_ = false;
};

// Finishes or undoes a commit cut off by a crash, then removes stray temporaries. Returns the names of the
// files it could not bring into a consistent state (their commit list is kept); empty when all is well.
// Findings are logged.
QStringList RecoverCommit(const QString& dir);

} // namespace kw
