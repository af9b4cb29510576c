#include "plugin.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

QString pluginPath()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(program).dir().filePath(QStringLiteral("libtalvo_station.so"));
}

Plugin::~Plugin()
{
    if (m_handle)
        dlclose(m_handle);
}

QString Plugin::load(const QString &path)
{
    m_handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return QString::fromLocal8Bit(dlerror());
    DBSync = reinterpret_cast<DBSyncFn>(dlsym(m_handle, "DBSync"));
    Ex_F_ProducaoAutomatizada = reinterpret_cast<OpenFn>(dlsym(m_handle, "Ex_F_ProducaoAutomatizada"));
    LibExit = reinterpret_cast<ExitFn>(dlsym(m_handle, "LibExit"));
    if (!DBSync || !Ex_F_ProducaoAutomatizada || !LibExit)
        return QStringLiteral("%1 does not export DBSync, Ex_F_ProducaoAutomatizada and LibExit").arg(path);
    return QString();
}

void *Plugin::symbol(const char *name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}
