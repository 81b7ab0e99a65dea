#pragma once

#include <QLibrary>
#include <QString>

#include <memory>

// One of the program's own modules (zelvanore-*.so), opened on first use: the heavy
// libraries (FFmpeg's codecs, SDL, libcdio) are linked into those modules, not into the
// programs, so a program that never decodes, plays or reads a CD never maps them.
//
// A module is looked for in the folder named by ZELVANORE_MODULE_DIR when that is set (a
// diagnostic switch: an empty folder shows how the program runs without its modules), else
// beside the program, else in the build folder it was built in. Its entry point is an
// extern "C" function without arguments that returns the module's one object.
class ProgramModule {
public:
    ProgramModule(const char *fileName, const char *entryPoint);
    ProgramModule(const ProgramModule &) = delete;
    ProgramModule &operator=(const ProgramModule &) = delete;

    // The module's object, of the type its entry point returns; null when the module could
    // not be loaded.
    template <typename T> T *object() const {
        return m_entry ? reinterpret_cast<T *(*)()>(m_entry)() : nullptr;
    }
    // Why it could not be loaded: the paths tried and the loader's last word.
    QString error() const { return m_error; }

private:
    // Destroying a QLibrary leaves its library loaded; it is kept so that the handle lives
    // as long as the objects the module made.
    std::unique_ptr<QLibrary> m_library;
    QFunctionPointer m_entry = nullptr;
    QString m_error;
};
