// Fresh temporary files: a name nothing in the folder uses yet, created on the spot so
// that nobody else can take it (or plant a link under it) before the caller writes.
#pragma once

#include <QString>
#include <QtGlobal>

class _CTemporaryFile
{
public:
    // The folder is the system's temporary folder (also used when the folder is empty).
    _CTemporaryFile();
    explicit _CTemporaryFile(const QString& sFolder) : m_sFolder(sFolder) {}

    const QString& folder() const { return m_sFolder; }
    void setFolder(const QString& sFolder) { m_sFolder = sFolder; }

    // Creates a new empty file "<prefix><time>_<random>.<ext>" in the folder exclusively
    // (it must not exist, not even as a link) and returns its full path. The prefix is
    // trimmed ("~ph" when empty); the extension is trimmed and loses its leading dots
    // ("tmp" when empty). A name in use is logged ("tempFileConflict:") and another is
    // tried. The file is readable and writable by its owner only. Empty when the file
    // cannot be created (missing or unwritable folder).
    [[nodiscard]] QString _getTempFile(const QString& sPrefix, const QString& sExt) const;

    virtual ~_CTemporaryFile() = default;

protected:
    // The random part of a name (a 32-bit number from the global generator); tests replace
    // it to make names collide.
    virtual quint32 _randomPart() const;

private:
    QString m_sFolder;
};
