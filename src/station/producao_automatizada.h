#pragma once

#include <QDialog>

// The automated production station's screen.
class TF_ProducaoAutomatizada : public QDialog {
    Q_OBJECT
public:
    explicit TF_ProducaoAutomatizada(QWidget *parent = nullptr);
};

extern TF_ProducaoAutomatizada *F_ProducaoAutomatizada;
