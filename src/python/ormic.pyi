# SPDX-License-Identifier: GPL-3.0-or-later
"""Oxygen fugacity of garnet and spinel peridotite (vantor, brenmar).

Analyses are a data frame read as the programs read a table of analyses:
one row per analysis (columns sample, pressure_kbar, temperature_C, phase and
the eleven oxides SiO2, TiO2, Al2O3, Cr2O3, Fe2O3, FeO, MnO, MgO, CaO, Na2O,
K2O in wt %, or any header a table may have) or one row per sample with the
oxide columns of each mineral (GT_SiO2, SiO2_opx, ...). The rows of a sample
form one sample of exactly three analyses.
"""

import os
from typing import IO, Any, Dict, Literal, Mapping, Optional, Sequence, Union

import pandas

__version__: str

Program = Literal["vantor", "brenmar"]
VantorMethod = Literal["2016", "1995"]
BrenmarMethod = Literal["2016", "1990"]
Method = Literal["2016", "1995", "1990"]
# A data frame of analyses, or anything pandas.DataFrame() makes one of.
# P and T as given (None, False), or from the analyses: True for the
# program's default pairing, or a pairing such as "NG09:NG85", "HA84:BKN",
# "BA91".
PtChoice = Union[None, bool, str]
Analyses = Union[pandas.DataFrame, Mapping[str, Sequence[Any]], Sequence[Mapping[str, Any]]]
# A file: its name, or a stream of bytes or text.
Source = Union[str, bytes, os.PathLike[str], os.PathLike[bytes], IO[bytes], IO[str]]

class InputError(ValueError):
    """Analyses or a sample file that no run can take; the message names the
    row and column, or the file and line, and the cause."""

class InputWarning(UserWarning):
    """Analyses that run but can hardly be meant (negative oxides, a pressure
    of 0 kbar or less, a temperature at or below absolute zero), rows of a
    table that were not read, or a phase that no sample named in a session
    that stored it before."""

def read_samples(
    path: Union[Source, Sequence[Source]],
    program: Program = "vantor",
    sheet: Optional[str] = None,
) -> pandas.DataFrame:
    """Reads a sample file or a table of analyses (or a list of them) into a
    data frame of analyses, one row per mineral line or analysis in reading
    order (columns sample, pressure_kbar, temperature_C, phase, SiO2 ...
    K2O); every row carries its sample's pressure and temperature. Raises
    InputError ("FILE:LINE: cause") for a file the programs would stop at,
    FileNotFoundError and other OSErrors for a file that cannot be read."""

def vantor(analyses: Analyses, method: VantorMethod = "2016", pt: PtChoice = None,
           sigma_pt: Optional[bool] = None, sigma_t: Optional[float] = None,
           sigma_p: Optional[float] = None, monte_carlo: Optional[int] = None,
           seed: Optional[int] = None, threads: Optional[int] = None) -> pandas.DataFrame:
    """Garnet peridotite: one row per sample with the columns of the --csv
    results table (program, method, method_key, sample, pressure_kbar,
    temperature_C, R1_logfO2, R1_sigma, R1_dFMQ ... R4_dFMQ, FMQ_logfO2,
    mean_logfO2, mean_sigma, mean_dFMQ, mean_f, fit_limit, fit_ok, warnings,
    withheld) and warnings_list; NaN where the table has an empty field (a
    withheld sample has no results, and the reason in withheld). A fresh
    calculation state per call.

    sigma_pt=True, sigma_t (K, 1 sigma), sigma_p (kbar) or a frame's
    temperature_sigma_C / pressure_sigma_kbar columns add the uncertainties
    of P and T: columns temperature_sigma_C, pressure_sigma_kbar,
    R1_sigma_pt ..., mean_sigma_pt, mean_fit_pt, mean_dFMQ_sigma_pt (with
    pt=, sigma T and P come from the thermobarometers). monte_carlo=N adds
    the Monte-Carlo check (mc_n, mc_failed, mc_mean_logfO2_mean, _sd, _p2_5,
    _p16, _p50, _p84, _p97_5, the same for mc_mean_dFMQ_, and mc_note), the
    same numbers for a seed as the programs and the page, with any threads."""

def brenmar(analyses: Analyses, method: BrenmarMethod = "2016", pt: PtChoice = None,
            sigma_pt: Optional[bool] = None, sigma_t: Optional[float] = None,
            sigma_p: Optional[float] = None, monte_carlo: Optional[int] = None,
            seed: Optional[int] = None, threads: Optional[int] = None) -> pandas.DataFrame:
    """Spinel peridotite: as vantor(), with the equilibria R1-R3."""

def pt(analyses: Analyses, program: Program = "vantor", pair: Optional[str] = None) -> pandas.DataFrame:
    """Pressure and temperature of every sample from its own analyses with
    the pairing (None: the program's default): the columns sample, pt_pair,
    pt_status, pt_iterations, pressure_kbar, temperature_C (as used),
    pressure_given_kbar, temperature_given_C and warnings."""

def report(analyses: Analyses, program: Program = "vantor", method: Optional[Method] = None,
           pt: PtChoice = None, sigma_pt: Optional[bool] = None, sigma_t: Optional[float] = None,
           sigma_p: Optional[float] = None, monte_carlo: Optional[int] = None,
           seed: Optional[int] = None, threads: Optional[int] = None) -> str:
    """The report text, byte for byte what the program writes for the
    equivalent sample file. A fresh calculation state per call."""

def reactions(program: Program = "vantor", method: Optional[Method] = None) -> Dict[str, str]:
    """The equilibria of the R columns the method reports: {"R1": "2ski =
    4fa + fs + O2", ...}."""

class Session:
    """One calculation state over several runs, as one window session over
    several Run commands: stored analyses carry over between runs."""

    def __init__(self, program: Program = "vantor") -> None: ...
    @property
    def program(self) -> Program:
        """"vantor" or "brenmar"."""
    def run(self, analyses: Analyses, method: Optional[Method] = None,
            pt: PtChoice = None, sigma_pt: Optional[bool] = None, sigma_t: Optional[float] = None,
            sigma_p: Optional[float] = None, monte_carlo: Optional[int] = None,
            seed: Optional[int] = None, threads: Optional[int] = None) -> pandas.DataFrame:
        """One run in this state; the results as vantor() / brenmar() give them."""
    def report(self, analyses: Analyses, method: Optional[Method] = None,
               pt: PtChoice = None, sigma_pt: Optional[bool] = None, sigma_t: Optional[float] = None,
               sigma_p: Optional[float] = None, monte_carlo: Optional[int] = None,
               seed: Optional[int] = None, threads: Optional[int] = None) -> str:
        """One run in this state; the report text as report() gives it."""
