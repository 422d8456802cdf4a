#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct sqlite3;

namespace platform::settings {

// A registry-like tree of keys kept in one SQLite file in the user's
// configuration folder. Paths are key names joined by backslashes
// ("SOFTWARE\Wolvar Software\Zenkor\Bazy danych"). Key and value names are
// compared without regard to case and keep the case they were created with.
// Every call reads the file afresh, so what another process wrote a moment
// before is seen at once.
class SettingsStore {
public:
    enum class Type { Text = 1, Number = 4, Binary = 3 };   // as REG_SZ, REG_DWORD, REG_BINARY
    struct Value {
        Type type = Type::Text;
        QString text;          // Type::Text
        quint32 number = 0;    // Type::Number
        QByteArray bytes;      // Type::Binary
    };

    // Opens (creating when missing) the store file at `filePath`.
    explicit SettingsStore(const QString &filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // $XDG_CONFIG_HOME (default ~/.config) + "/Wolvar Software/rejestr.db".
    static QString defaultPath();
    // The store of this process at defaultPath(), opened on first use.
    static SettingsStore &instance();
    // Points instance() at another file (tests); nullptr path returns to the default.
    static void setInstancePath(const QString &filePath);
    // close() on the store of this process when instance() has made it;
    // nothing otherwise (no file is made for it). Every program that may
    // have written settings calls it as it ends.
    static void closeInstance();

    const QString &filePath() const { return m_path; }

    // Writes everything the open file keeps in its write-ahead log into the
    // file itself and closes it, so the file alone holds every setting (a
    // copy of it without its "-wal" and "-shm" companions is whole). The
    // program calls it as it ends; a later call opens the file again.
    void close();

    // The store never throws. When the file cannot be opened or written (no
    // folder, disk full, locked by another process for longer than the busy
    // timeout, not a store file) a call rolls back, answers as if the data
    // were missing (reads give nothing, writes false or nothing written) and
    // the next call tries again. lastError() describes the failure of the
    // last call, empty when it succeeded; isAvailable() tries the file now.
    QString lastError() const;
    bool isAvailable();

    bool keyExists(const QString &path);
    void createKey(const QString &path);                    // every missing key of the path
    // Deletes a key that has no subkeys; false when missing or it has subkeys.
    bool deleteKey(const QString &path);
    // Deletes a key with all its subkeys and values in one transaction; false when missing.
    bool deleteTree(const QString &path);
    // Gives the key at `path` the name `newName` under the same parent,
    // keeping its values and subkeys; also a change of case only. False when
    // the key is missing or another key of that name exists beside it.
    bool renameKey(const QString &path, const QString &newName);

    QStringList subkeys(const QString &path);                // creation order; empty when missing
    QStringList valueNames(const QString &path);

    std::optional<Value> value(const QString &path, const QString &name);
    // Writes a value into an existing key; false (nothing written) when the key is missing.
    bool setValue(const QString &path, const QString &name, const Value &value);
    bool deleteValue(const QString &path, const QString &name);

    // Conveniences over the above.
    // Text of a value (a number as its decimal text); nullopt when missing or binary.
    std::optional<QString> text(const QString &path, const QString &name);
    // Creates the key path and writes a text value.
    void writeText(const QString &path, const QString &name, const QString &text);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_path;
};

} // namespace platform::settings
