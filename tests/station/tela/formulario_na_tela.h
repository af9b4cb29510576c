#pragma once

#include "station/form/producao_automatizada.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

// The form shown maximised on the test's screen, on line 102. Call it through
// ASSERT_NO_FATAL_FAILURE.
inline void mostrarNaLinha102(TF_ProducaoAutomatizada &form)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isMaximized() && form.width() > 1300; }))
        << "the form was not shown maximised on the test's screen";
    form.DBLookupComboBox1->setCurrentIndex(form.DBLookupComboBox1->findData(qlonglong(102)));
}
