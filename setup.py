"""Builds the package `kalvex` with the project's CMake build: only the
extension's target, in build-python/, and its version from the one in
CMakeLists.txt."""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(Kalvex VERSION ([0-9.]+)", f.read())
    if not found:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


class BuildWithCMake(build_ext):
    def build_extension(self, ext):
        build = os.path.join(ROOT, "build-python", "cmake")
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DKX_TESTS=OFF", "-DKX_BENCH=OFF", f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "kalvex_python", "-j", jobs], check=True)
        built = os.path.join(build, "python", "kalvex")
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        extension = [n for n in os.listdir(built) if n.startswith("_kalvex") and n.endswith(".so")]
        if len(extension) != 1:
            raise RuntimeError(f"the build made no single _kalvex module in {built}")
        shutil.copyfile(os.path.join(built, extension[0]), target)
        shutil.copyfile(os.path.join(built, "_version.py"), os.path.join(os.path.dirname(target), "_version.py"))


setup(
    version=project_version(),
    packages=["kalvex"],
    package_dir={"kalvex": "python/kalvex"},
    package_data={"kalvex": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("kalvex._kalvex", sources=[])],
    cmdclass={"build_ext": BuildWithCMake},
    options={"build": {"build_base": os.path.join("build-python", "setuptools")},
             "egg_info": {"egg_base": "build-python"}},
    zip_safe=False,
)
