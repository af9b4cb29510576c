#!/usr/bin/env python3
"""scripts/check-station-rooms on copies of src/station: the tree as it is
passes; each include that climbs a room, added to one file of the copy,
makes it fail and is named in its report."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1])
check = root / "scripts" / "check-station-rooms"

# (file that gains the include, the include, whether the rooms allow it)
CASES = [
    ("box/campos_caixa.h", "station/form/estado_estacao.h", False),
    ("box/separacao_lote.cpp", "station/thread_leitura.h", False),
    ("log/impressao_erro.h", "station/box/campos_caixa.h", False),
    ("links/hand_over.h", "station/log/diario_producao.h", False),
    ("thread_leitura.cpp", "station/form/estado_estacao.h", False),
    ("guarda_repeticao.h", "station/form/producao_automatizada.h", False),
    ("links/vinculo_asuan.cpp", "station/box/mensagens_erro.h", False),
    ("log/grade_producao.cpp", "station/form/mensagem_grade.h", False),
    ("box/separacao_lote.cpp", "station/log/diario_producao.h", True),
    ("form/estado_estacao.h", "station/box/campos_caixa.h", True),
    ("form/producao_automatizada.cpp", "station/thread_leitura.h", True),
]


def run(src):
    return subprocess.run([sys.executable, str(check), str(src)], capture_output=True, text=True)


def main():
    failures = []
    result = run(root / "src")
    if result.returncode != 0:
        failures.append("the tree itself fails:\n" + result.stdout)
    for path, target, allowed in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            src = pathlib.Path(tmp) / "src"
            shutil.copytree(root / "src" / "station", src / "station")
            file = src / "station" / path
            if not file.exists():
                failures.append(f"{path}: no such file in the tree")
                continue
            if not (src / target).exists():
                failures.append(f"{target}: no such file in the tree")
                continue
            file.write_text(f'#include "{target}"\n' + file.read_text(encoding="utf-8"), encoding="utf-8")
            result = run(src)
            if allowed and result.returncode != 0:
                failures.append(f"{path} -> {target} is allowed but failed:\n{result.stdout}")
            if not allowed and (result.returncode != 1 or f"includes {target}" not in result.stdout):
                failures.append(f"{path} -> {target} climbs a room but passed:\n{result.stdout}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
