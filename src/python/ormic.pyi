# SPDX-License-Identifier: GPL-3.0-or-later
"""Oxygen fugacity of garnet and spinel peridotite (vantor, brenmar).

Analyses are a data frame with one row per mineral analysis and the columns
sample, pressure_kbar, temperature_C, phase and the eleven oxides SiO2, TiO2,
Al2O3, Cr2O3, Fe2O3, FeO, MnO, MgO, CaO, Na2O, K2O (wt %). Consecutive rows
with the same sample name form one sample of exactly three analyses.
"""

import os
from typing import Any, Literal, Mapping, Optional, Sequence, Union

import pandas

Program = Literal["vantor", "brenmar"]
VantorMethod = Literal["2016", "1995"]
BrenmarMethod = Literal["2016", "1990"]
Method = Literal["2016", "1995", "1990"]
# A data frame of analyses, or anything pandas.DataFrame() makes one of.
Analyses = Union[pandas.DataFrame, Mapping[str, Sequence[Any]], Sequence[Mapping[str, Any]]]

class InputError(ValueError):
    """Analyses or a sample file that no run can take; the message names the
    row and column, or the file and line, and the cause."""

def read_samples(
    path: Union[str, bytes, os.PathLike[str], os.PathLike[bytes]],
    program: Program = "vantor",
    sheet: Optional[str] = None,
) -> pandas.DataFrame:
    """Reads a sample file into a data frame of analyses, one row per mineral
    line in reading order (columns sample, pressure_kbar, temperature_C, phase,
    SiO2 ... K2O). Raises InputError ("FILE:LINE: cause") for a file the
    programs would stop at, OSError for a file that cannot be opened."""

def vantor(analyses: Analyses, method: VantorMethod = "2016") -> pandas.DataFrame:
    """Garnet peridotite: one row per reported sample with the columns of the
    --csv results table (program, method, sample, pressure_kbar,
    temperature_C, R1_logfO2, R1_sigma, R1_dFMQ ... R4_dFMQ, FMQ_logfO2,
    mean_logfO2, mean_sigma, mean_dFMQ, mean_f, warnings); NaN where the
    table has an empty field. A fresh calculation state per call."""

def brenmar(analyses: Analyses, method: BrenmarMethod = "2016") -> pandas.DataFrame:
    """Spinel peridotite: as vantor(), with the equilibria R1-R3."""

def report(analyses: Analyses, program: Program = "vantor", method: Optional[Method] = None) -> str:
    """The report text, byte for byte what the program writes for the
    equivalent sample file. A fresh calculation state per call."""

class Session:
    """One calculation state over several runs, as one window session over
    several Run commands: stored analyses carry over between runs."""

    def __init__(self, program: Program = "vantor") -> None: ...
    @property
    def program(self) -> Program:
        """"vantor" or "brenmar"."""
    def run(self, analyses: Analyses, method: Optional[Method] = None) -> pandas.DataFrame:
        """One run in this state; the results as vantor() / brenmar() give them."""
    def report(self, analyses: Analyses, method: Optional[Method] = None) -> str:
        """One run in this state; the report text as report() gives it."""
