"""The type stubs beside the module name what the module has, with the
parameters it takes."""
import ast
import inspect
from pathlib import Path

import kestrano


def stub_tree():
    return ast.parse((Path(kestrano.__file__).parent / "kestrano.pyi").read_text())


def test_the_stubs_name_every_public_function_and_class_and_nothing_else():
    public = {n.name for n in stub_tree().body
              if isinstance(n, (ast.FunctionDef, ast.ClassDef)) and not n.name.startswith("_")}
    assert public == {n for n in dir(kestrano) if not n.startswith("_")}


def test_the_stubs_give_each_function_its_parameters():
    for node in stub_tree().body:
        if not isinstance(node, ast.FunctionDef):
            continue
        stub = [a.arg for a in node.args.args] + [a.arg for a in node.args.kwonlyargs]
        signature = getattr(kestrano, node.name).__doc__.splitlines()[0]
        built = [p.split(":")[0].strip().lstrip("*") for p in signature[signature.index("(") + 1:signature.index(")")]
                 .split(",") if p.strip() and p.strip() != "*"]
        assert stub == built, node.name
    assert inspect.isclass(kestrano.Frame) and issubclass(kestrano.FormatError, ValueError)
