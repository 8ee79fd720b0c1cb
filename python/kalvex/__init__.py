"""Kalvex: process diagrams of ideal-gas mixtures, calculated.

A :class:`Document` holds one diagram: states (sources and the exits of
processes) joined by processes (compressors, turbines, heaters, mixers,
reactors, nozzles, ...). Give the values you know, call
:meth:`Document.calculate`, read the rest::

    import kalvex
    doc = kalvex.Document()
    air = doc.add_source()                       # the built-in air, steady flow
    comp = doc.add_process("compressor", air)    # its exit is a new state
    air.P, air.T, air.Ve = 1e5, 300.0, 0.0       # Pa, K, m/s
    comp.exit.P, comp.exit.Ve = 1e6, 0.0
    comp.efficiency, comp.MO = 0.85, 1.0
    doc.calculate()
    comp.exit.T, comp.W                          # about 618 K and -330 kJ/kg

Values are in SI (Pa, K, m3/kg, J/kg, J/kg/K, m/s, kg-mole/s, kg/s) unless
``doc.units = "English"``; an unknown value reads as ``math.nan``. Giving a
value the program's data window would refuse raises ``ValueError`` with the
window's reason. Documents are independent of each other, can be copied,
pickled and sent to worker processes; the engine serves one call at a time.

The functions at module level (``kalvex.reset()``, ``kalvex.value("state 1 T")``,
...) are the earlier interface, kept as a thin layer over one default
document (:func:`default_document`).
"""
from __future__ import annotations

import itertools
import math
import os
from typing import Any, Callable, Dict, Iterable, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

from . import _kalvex
from ._kalvex import Chart, Process, ProcessList, State, StateList
from ._version import __version__

__all__ = [
    "__version__", "Document", "State", "Process", "StateList", "ProcessList", "Result",
    "CalculationStopped", "process_types", "set_diagnostics", "default_document",
]

process_types: Tuple[str, ...] = tuple(_kalvex.process_types)
"""The process types add_process knows (any case)."""

_STATUS = {"?": "unknown", "U": "given", "C": "calculated", "P": "preset"}


class CalculationStopped(RuntimeError):
    """The calculation stopped at a check, was abandoned, or met values given too often.

    ``messages``: what a message box would have shown, in order;
    ``conflicts``: the values given beyond what fixes a state, in plain sentences;
    ``abandoned``: True when the data led nowhere ("Unrealistic data set.").
    """

    def __init__(self, messages: List[str], conflicts: List[str], abandoned: bool) -> None:
        self.messages = list(messages)
        self.conflicts = list(conflicts)
        self.abandoned = abandoned
        what = "abandoned" if abandoned else "stopped"
        # a conflict's sentence is a message too, with the advice after it: said once
        shown = [m for m in self.messages if not any(c.startswith(m) for c in self.conflicts)]
        said = "; ".join(shown + self.conflicts) or "no message"
        super().__init__(f"the calculation {what}: {said}")


class Result:
    """What a finished calculation left: its messages and what stays unknown.

    ``complete`` is True when every value is known; ``unknown`` says, in plain
    sentences, what would determine each value left unknown.
    """

    def __init__(self, messages: List[str], unknown: List[str]) -> None:
        self.messages = list(messages)
        self.unknown = list(unknown)

    @property
    def complete(self) -> bool:
        return not self.unknown

    def __repr__(self) -> str:
        return f"<kalvex.Result complete={self.complete} messages={len(self.messages)} unknown={len(self.unknown)}>"


def _process_index(p: Union[int, Process]) -> int:
    return p.index if isinstance(p, Process) else int(p)


def _state_index(s: Union[int, State]) -> int:
    return s.index if isinstance(s, State) else int(s)


def _array(values: Sequence[float]) -> Any:
    try:
        import numpy
    except ImportError:
        return list(values)
    return numpy.asarray(values, dtype=float)


_VALUE_WORDS = {"efficiency": "Eff", "v": "SV"}


class Document:
    """One diagram with its species, values and messages.

    ``Document()`` is empty (built-in species, SI units, analysis undecided);
    :meth:`open` and :meth:`from_json` read saved ones.
    """

    __slots__ = ("_core",)

    def __init__(self) -> None:
        self._core = _kalvex.Core()

    # -- files -----------------------------------------------------------------
    @classmethod
    def open(cls, path: Union[str, "os.PathLike[str]"]) -> "Document":
        """A document read from a binary .kx1 file or the JSON ``kxcalc --json`` writes.

        ValueError names what is wrong with a file that does not load."""
        doc = cls()
        doc._core.open(os.fspath(path))
        return doc

    @classmethod
    def from_json(cls, text: str) -> "Document":
        """A document from its JSON text (the object :meth:`to_json` writes)."""
        doc = cls()
        doc._core.load_json(text)
        return doc

    def save(self, path: Union[str, "os.PathLike[str]"]) -> None:
        """Save as a binary .kx1 file the program opens; an existing file is replaced only once written whole."""
        self._core.save(os.fspath(path))

    def to_json(self) -> str:
        """The document as JSON, in the units in force (the object ``kxcalc --json`` writes)."""
        return self._core.to_json()

    # -- copies and pickles ------------------------------------------------------
    def copy(self) -> "Document":
        """An independent copy."""
        doc = Document.__new__(Document)
        doc._core = self._core.copy()
        return doc

    def __copy__(self) -> "Document":
        return self.copy()

    def __deepcopy__(self, memo: Dict[int, Any]) -> "Document":
        return self.copy()

    def __getstate__(self) -> Any:
        return self._core.state()

    def __setstate__(self, state: Any) -> None:
        self._core = _kalvex.Core.from_state(tuple(state))

    # -- the diagram ---------------------------------------------------------------
    @property
    def analysis(self) -> Optional[str]:
        """"SSSF" (steady flow, sources are Infinite Sources) or "USUF" (closed systems,
        Finite Sources); None until chosen or until the first source (which makes it SSSF)."""
        return self._core.analysis

    @analysis.setter
    def analysis(self, kind: str) -> None:
        self._core.analysis = kind

    @property
    def units(self) -> str:
        """"SI" (the default) or "English": the units values are read and given in."""
        return self._core.units

    @units.setter
    def units(self, units: str) -> None:
        self._core.units = units

    @property
    def species(self) -> List[str]:
        """The names of the specie table, in order."""
        return self._core.species

    def read_species(self, path: Union[str, "os.PathLike[str]"]) -> None:
        """Replace the specie table by a species file (such as gases.sp1); one that does not read changes nothing."""
        self._core.read_species(os.fspath(path))

    def add_source(self, composition: Optional[Mapping[str, Optional[float]]] = None, *,
                   x: Optional[int] = None, y: Optional[int] = None) -> State:
        """Add a source: an Infinite Source (SSSF) or Finite Source (USUF).

        ``composition``: mole fractions by specie name ({"CH4": 1}); pure air
        (the table's first specie) by default. ``x``, ``y``: screen position
        of its icon in a 640x480 drawing; by default right of the last one."""
        index = self._core.add_source(None if composition is None else dict(composition), x, y)
        return self.states[index]

    def add_process(self, type: str, inlet: Union[int, State], exit: Union[int, State, None] = None, *,
                    x: Optional[int] = None, y: Optional[int] = None,
                    products: Optional[Iterable[str]] = None) -> Process:
        """Add a process of the named type (any case: "Compressor", "isobaric") from ``inlet``.

        ``exit``: an existing state (a Mixer's shared exit), or None for a new
        state. ``products``: the species of a Reactor's exit, their fractions
        found by the element balance. ValueError lists the valid type names."""
        index = self._core.add_process(type, _state_index(inlet), None if exit is None else _state_index(exit),
                                       x, y, None if products is None else list(products))
        return self.processes[index]

    @property
    def states(self) -> StateList:
        """The states: ``doc.states[1].T``; ``doc.states.to_pandas()``."""
        return self._core.states

    @property
    def processes(self) -> ProcessList:
        """The processes: ``doc.processes[0].W``; ``doc.processes.to_pandas()``."""
        return self._core.processes

    # -- values by name ------------------------------------------------------------
    def value(self, name: str) -> float:
        """A value by name ("state 1 T", "process 0 W"), math.nan while unknown."""
        return self._core.value(name)[0]

    def status(self, name: str) -> str:
        """"given", "calculated", "preset" or "unknown"."""
        return _STATUS[self._core.value(name)[1]]

    def set_value(self, name: str, value: Optional[float]) -> None:
        """Give a value by name as the data window would take it; None makes it unknown."""
        self._core.set_value(name, value)

    # -- calculating ---------------------------------------------------------------
    def calculate(self) -> Result:
        """Calculate every value the given ones determine.

        Raises CalculationStopped (with .messages and .conflicts) when the
        calculation stops at a check or is abandoned, and when values are
        given beyond what fixes a state (the program would calculate on with
        some of them ignored); the values calculated stay in the document."""
        outcome, messages, conflicts = self._core.calculate()
        if outcome != 1 or conflicts:
            raise CalculationStopped(messages, conflicts, outcome < 0)
        return Result(messages, self._core.explain())

    @property
    def messages(self) -> List[str]:
        """What the last calculation (or open) would have shown in message boxes."""
        return self._core.messages

    def explain(self) -> List[str]:
        """What would determine every value left unknown, and what is given too often, in plain sentences."""
        return self._core.explain()

    def sweep(self, values: Mapping[str, Iterable[float]], show: Sequence[str], *, grid: bool = True,
              workers: int = 1, as_frame: Optional[bool] = None) -> Any:
        """Recalculate the document at every point and collect values.

        ``values``: the value(s) stepped, by name, with their points
        ({"state 1 P": numpy.geomspace(1e5, 2e6, 40)}); with several names the
        points are every combination (``grid=True``, the first name slowest) or
        taken side by side (``grid=False``, equal lengths). ``show``: names of
        the values collected. Each point starts from the document as it is
        with its calculated values cleared; the document is left unchanged.

        Returns a pandas DataFrame (``as_frame`` True, or None with pandas
        installed) or a dict of numpy arrays: one column per swept and shown
        name (NaN where unknown or where the point did not finish),
        "calculated" (bool) and "messages". ``workers`` > 1 spreads the points
        over that many processes."""
        names = list(values)
        if not names:
            raise ValueError("sweep: name at least one value to step")
        columns = [[float(x) for x in values[name]] for name in names]
        if grid:
            points = [list(p) for p in itertools.product(*columns)]
        else:
            if len({len(c) for c in columns}) != 1:
                raise ValueError("sweep with grid=False: every value needs the same number of points")
            points = [list(p) for p in zip(*columns)]
        show = list(show)
        if workers is None or workers < 1:
            raise ValueError("sweep: workers must be 1 or more")
        workers = min(workers, max(1, len(points)))
        if workers == 1:
            calculated, shown, messages = self._core.sweep_points(names, points, show)
        else:
            calculated, shown, messages = self._sweep_in_processes(names, points, show, workers)
        result: Dict[str, Any] = {}
        for k, name in enumerate(names):
            result[name] = _array([p[k] for p in points])
        for c, name in enumerate(show):
            result[name] = _array(shown[c])
        try:
            import numpy
            result["calculated"] = numpy.asarray(calculated, dtype=bool)
        except ImportError:
            result["calculated"] = list(calculated)
        result["messages"] = list(messages)
        if as_frame is None:
            try:
                import pandas  # noqa: F401
                as_frame = True
            except ImportError:
                as_frame = False
        if as_frame:
            import pandas
            return pandas.DataFrame(result)
        return result

    def _sweep_in_processes(self, names: List[str], points: List[List[float]], show: List[str],
                            workers: int) -> Tuple[List[bool], List[List[float]], List[str]]:
        from concurrent.futures import ProcessPoolExecutor
        size = -(-len(points) // workers)
        chunks = [points[i:i + size] for i in range(0, len(points), size)]
        calculated: List[bool] = []
        shown: List[List[float]] = [[] for _ in show]
        messages: List[str] = []
        with ProcessPoolExecutor(max_workers=len(chunks)) as pool:
            for c, v, m in pool.map(_sweep_chunk, [self] * len(chunks), [names] * len(chunks), chunks,
                                    [show] * len(chunks)):
                calculated += c
                for k in range(len(show)):
                    shown[k] += v[k]
                messages += m
        return calculated, shown, messages

    def path(self, process: Union[int, Process], x: str = "S", y: str = "T", points: int = 50) -> Tuple[Any, Any]:
        """The curve the property chart draws for a process of the calculated document.

        ``x``, ``y``: state properties (P, T, SV, H, U, S or Z, any case).
        ``points``: points along a path process, the inlet first and the exit
        last; a machine, mixer, reactor or irreversible process is the straight
        segment between its end states (two points). Returns (xs, ys), numpy
        arrays when numpy is installed, in the units in force."""
        if points < 2:
            raise ValueError("path: at least 2 points")
        xs, ys = self._core.path(_process_index(process), x, y, points - 1)
        return _array(xs), _array(ys)

    def chart(self, x: str = "s", y: str = "T", *, log_x: bool = False, log_y: bool = False) -> "Chart":
        """The property chart of the calculated document on the plane x-y (chart("s", "T") is
        the T-s diagram), in the units in force: a kalvex.Chart with every process curve as
        arrays, the numbered states, axis titles with units, and save(path) to .svg, .png,
        .pdf or .ps. Raises ValueError for an unknown variable or when no state is complete."""
        return self._core.chart(x, y, log_x, log_y)

    def _repr_svg_(self) -> Optional[str]:
        """The T-s chart as SVG, for notebooks (None while no state is complete)."""
        return self._core.chart_svg()

    def __repr__(self) -> str:
        return f"<kalvex.Document {self.analysis or 'undecided'} states={len(self.states)} processes={len(self.processes)}>"


def _sweep_chunk(doc: Document, names: List[str], points: List[List[float]],
                 show: List[str]) -> Tuple[List[bool], List[List[float]], List[str]]:
    return doc._core.sweep_points(names, points, show)


# -- tables as data frames -----------------------------------------------------------
def _to_pandas(table: Callable[[], Dict[str, Any]]) -> Any:
    import pandas
    return pandas.DataFrame(table())


def _states_to_pandas(self: StateList) -> Any:
    """The states as a pandas DataFrame: one row per state, a column per value (NaN unknown)."""
    return _to_pandas(self._table)


def _processes_to_pandas(self: ProcessList) -> Any:
    """The processes as a pandas DataFrame: type, inlet, exit and a column per value (NaN unknown)."""
    return _to_pandas(self._table)


def _iterate(self: Any) -> Iterator[Any]:
    for i in range(len(self)):
        yield self[i]


StateList.to_pandas = _states_to_pandas  # type: ignore[attr-defined]
ProcessList.to_pandas = _processes_to_pandas  # type: ignore[attr-defined]
StateList.__iter__ = _iterate  # type: ignore[assignment]
ProcessList.__iter__ = _iterate  # type: ignore[assignment]


def set_diagnostics(receiver: Optional[Callable[[str], None]]) -> None:
    """Receive the engine's internal-check lines ("ERR 47"): a callable taking one line, or None (the default) for none.

    Lines reach the receiver after the call that produced them returns."""
    _kalvex.set_diagnostics(receiver)


# -- the earlier flat interface, over one default document -----------------------------
_default = Document()


def default_document() -> Document:
    """The document the module-level functions work on."""
    return _default


def reset() -> None:
    """A new empty default document: built-in species, SI units, no messages."""
    global _default
    _default = Document()


def open(path: str) -> None:  # noqa: A001 - the earlier interface's name
    """Open a document into the default document; one that does not load changes nothing."""
    global _default
    units = _default.units
    doc = Document.open(path)
    doc.units = units
    _default = doc


def save(path: str) -> None:
    """Save the default document as a binary .kx1 file."""
    _default.save(path)


def to_json() -> str:
    """The default document as JSON."""
    return _default.to_json()


def from_json(text: str) -> None:
    """Replace the default document by one written as JSON; JSON that is refused changes nothing."""
    global _default
    units = _default.units
    doc = Document.from_json(text)
    doc.units = units
    _default = doc


def set_english(english: bool) -> None:
    """Values read and given in English units (True) or SI (False)."""
    _default.units = "English" if english else "SI"


def add_source(x: int = 100, y: int = 200) -> int:
    """Add a source of pure air; returns its state index."""
    return _default.add_source(x=x, y=y).index


def add_process(type: str, inlet: int, exit: int = -1, x: int = 200, y: int = 200) -> int:
    """Add a process of the named type; exit -1 makes a new state. Returns its index."""
    return _default.add_process(type, inlet, None if exit < 0 else exit, x=x, y=y).index


def exit_of(process: int) -> int:
    """The exit state of a process (-1 when there is no such process)."""
    if isinstance(process, bool) or not isinstance(process, int):
        raise TypeError("process must be an integer")
    if abs(process) > 1000:
        raise ValueError("process must lie between -1000 and 1000")
    if 0 <= process < len(_default.processes):
        return _default.processes[process].exit.index
    return -1


def value(name: str) -> Tuple[Optional[float], str]:
    """(value, status letter) of 'state N VAR' or 'process N VAR'; value None while unknown."""
    number, letter = _default._core.value(name)
    return (None if math.isnan(number) else number), letter


def set_value(name: str, value: float, status: str = "U") -> None:
    """Give a value (in the units in force) with its status letter."""
    _default._core.set_with_status(name, value, status)


def clear(name: str) -> None:
    """Make a value unknown again."""
    _default.set_value(name, None)


def calculate() -> int:
    """Misc > Calculate on the default document: 1 finished, 0 stopped, -1 abandoned."""
    return _default._core.calculate()[0]


def messages() -> List[str]:
    """Texts a message box would have shown since the last open or calculation."""
    return _default.messages


def explain() -> List[str]:
    """What would determine every value left unknown, in plain sentences."""
    return _default.explain()


def sweep(plan: str, show: Sequence[str], log: bool = False) -> List[Dict[str, Any]]:
    """Step a value ('state 1 P 2e5 2e6 10') and recalculate; a row (dict) per point."""
    rows = []
    for swept, calculated, values, said in _default._core.sweep_plan(plan, list(show), log):
        rows.append({"swept": swept, "calculated": calculated,
                     "values": [None if math.isnan(v) else v for v in values], "messages": said})
    return rows


def set_equilibrium(process: int, on: bool = True) -> None:
    """The exit of Reactor process N at chemical equilibrium (True) or burnt to its listed products (False)."""
    if not 0 <= process < len(_default.processes):
        raise ValueError("process %d is no Reactor of the document" % process)
    _default.processes[process].equilibrium = on


def equilibrium(process: int) -> str:
    """A Reactor's exit: 'frozen', or at equilibrium 'found', 'not found' (messages says why) or 'pending'."""
    if not 0 <= process < len(_default.processes):
        raise ValueError("process %d is no Reactor of the document" % process)
    return _default.processes[process].equilibrium


def chart(x: str = "s", y: str = "T", log_x: bool = False, log_y: bool = False) -> "Chart":
    """The property chart of the default document (Document.chart)."""
    return _default.chart(x, y, log_x=log_x, log_y=log_y)


def chart_svg() -> Optional[str]:
    """The T-s chart of the default document as SVG text (None while no state is complete)."""
    return _default._repr_svg_()


def state_count() -> int:
    """The number of states of the default document."""
    return len(_default.states)


def process_count() -> int:
    """The number of processes of the default document."""
    return len(_default.processes)
