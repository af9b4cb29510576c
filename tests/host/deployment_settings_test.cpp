#include "host/deployment_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The conveyor settings from the INI file, the environment over the file,
// and the default for a value that is not a positive whole number.
TEST(DeploymentSettings, ConveyorSettingsFromFileAndEnvironment)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("station.ini"));
    QFile ini(arquivo);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[conveyor]\nquiet_gap_ms=1500\nidle_timeout_s=-3\n");
    ini.close();
    qputenv("TALVO_SETTINGS", arquivo.toLocal8Bit());
    qunsetenv("TALVO_CONVEYOR_QUIET_GAP_MS");
    qunsetenv("TALVO_CONVEYOR_IDLE_TIMEOUT_S");

    DeploymentSettings settings = DeploymentSettings::load();
    EXPECT_EQ(settings.conveyorQuietGapMs, 1500);
    EXPECT_EQ(settings.conveyorIdleTimeoutS, DeploymentSettings().conveyorIdleTimeoutS);

    qputenv("TALVO_CONVEYOR_QUIET_GAP_MS", "700");
    qputenv("TALVO_CONVEYOR_IDLE_TIMEOUT_S", "60");
    settings = DeploymentSettings::load();
    EXPECT_EQ(settings.conveyorQuietGapMs, 700);
    EXPECT_EQ(settings.conveyorIdleTimeoutS, 60);

    qunsetenv("TALVO_CONVEYOR_QUIET_GAP_MS");
    qunsetenv("TALVO_CONVEYOR_IDLE_TIMEOUT_S");
    qunsetenv("TALVO_SETTINGS");
}

} // namespace
