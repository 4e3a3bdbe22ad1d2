"""Kestrano's frame formats from Python: particle and mesh frames, SD
animation files and sequences, with numpy arrays."""

import os
from typing import Any, Dict, Iterable, List, Literal, Mapping, Optional, TypedDict, Union

import numpy as np
import numpy.typing as npt

PathArg = Union[str, bytes, os.PathLike]

class FormatError(ValueError):
    """A file the format library refuses, with the reader's reason."""

    path: str
    status: str
    offset: int
    field: str
    reason: str

class Frame:
    """One frame as its reader made it; its arrays are read-only views of
    the frame's memory that keep the frame alive."""

    @property
    def path(self) -> str: ...
    @property
    def type(
        self,
    ) -> Literal["particle-bin", "particle-proxy", "particle-cache", "mesh-bin", "mesh-md", "mesh-lwo"]: ...
    @property
    def family(self) -> Literal["particle", "mesh"]: ...
    @property
    def header(self) -> Dict[str, Any]: ...
    @property
    def arrays(self) -> Dict[str, npt.NDArray[Any]]: ...
    def keys(self) -> Iterable[str]: ...
    def __getitem__(self, name: str) -> npt.NDArray[Any]: ...
    def __contains__(self, name: str) -> bool: ...
    def __len__(self) -> int: ...

def read(path: PathArg, lod: int = 100) -> Frame:
    """Reads one frame file of any frame format (particle .bin, .pxy, .vpc;
    mesh .bin, .md, .lwo), keeping lod percent of its particles or faces."""

def write_particle_bin(
    path: PathArg, header: Mapping[str, Any], arrays: Union[Mapping[str, npt.ArrayLike], Frame]
) -> None:
    """Writes one particle .bin frame under a temporary name, then renames it."""

def write_mesh_bin(
    path: PathArg, header: Mapping[str, Any], arrays: Union[Mapping[str, npt.ArrayLike], Frame]
) -> None:
    """Writes one mesh .bin frame under a temporary name, then renames it."""

class _SdHeader(TypedDict):
    sceneName: str
    version: float
    dataOffset: Optional[int]
    frameSize: Optional[int]
    hasCamera: bool
    layoutCode: int
    objectCount: int
    firstFrame: int
    lastFrame: int

class _SdObject(TypedDict):
    name: str
    mode: int
    color: tuple[float, float, float]
    texture: Optional[str]
    vertexCount: int
    faceCount: int
    vertices: npt.NDArray[np.float32]
    faces: npt.NDArray[np.int32]
    uvw: Optional[npt.NDArray[np.float32]]
    frameNames: Optional[List[str]]
    matrices: npt.NDArray[np.float32]
    origins: npt.NDArray[np.float32]
    rotations: npt.NDArray[np.float32]
    scales: npt.NDArray[np.float32]
    pivots: npt.NDArray[np.float32]
    points: Optional[npt.NDArray[np.float32]]

class _SdCamera(TypedDict):
    fovVertical: float
    camValue1: float
    camValue2: float
    upVector: Optional[tuple[float, float, float]]
    matrices: npt.NDArray[np.float32]
    eyes: npt.NDArray[np.float32]
    targets: npt.NDArray[np.float32]
    ups: npt.NDArray[np.float32]
    banks: Optional[npt.NDArray[np.float32]]

class _SdAnimation(TypedDict):
    path: str
    header: _SdHeader
    frames: npt.NDArray[np.int32]
    objects: List[_SdObject]
    cameras: List[_SdCamera]

def read_sd(path: PathArg, *, frame: Optional[int] = None) -> _SdAnimation:
    """Reads an SD animation file, or only its frame K."""

class _Sequence(TypedDict):
    path: str
    type: str
    folder: str
    name: str
    padding: int
    first: int
    last: int
    paths: List[str]

def sequence(path: PathArg) -> _Sequence:
    """The sequence an importer picking this frame file would play."""

def check(path: PathArg, lod: int = 100) -> Dict[str, Any]:
    """The report of `kestrano-host check PATH --json`, as a dict."""
