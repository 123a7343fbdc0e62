#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Delta FMQ against pressure for the bundled garnet peridotite example.

Reads the sample file, computes it with both methods and draws the weighted
mean (2016 method) and equilibrium 1 (Gudmundsson & Wood 1995) relative to
the FMQ buffer, with 1 sigma error bars, into a PNG file.

    /usr/bin/python3 plot_delta_fmq.py [SAMPLE_FILE] [PLOT.png]
"""
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")  # draws into files; no display needed
import matplotlib.pyplot as plt  # noqa: E402

import ormic  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent


def main(sample_file, plot_file):
    analyses = ormic.read_samples(sample_file)
    new = ormic.vantor(analyses)                 # Castrell, Quillan & Pennow 2016
    old = ormic.vantor(analyses, method="1995")  # Gudmundsson & Wood 1995

    fig, ax = plt.subplots(figsize=(6.4, 4.4))
    ax.axhline(0.0, color="grey", linestyle="--", linewidth=1, label="FMQ")
    ax.errorbar(new["pressure_kbar"], new["mean_dFMQ"], yerr=new["mean_sigma"], fmt="o",
                capsize=3, label="weighted mean, 2016")
    ax.errorbar(old["pressure_kbar"], old["R1_dFMQ"], yerr=old["R1_sigma"], fmt="s",
                capsize=3, mfc="none", label="equilibrium 1, 1995")
    ax.set_xlabel("pressure (kbar)")
    ax.set_ylabel("\u0394FMQ (log units)")
    ax.set_title(pathlib.Path(sample_file).name)
    ax.legend()
    fig.tight_layout()
    fig.savefig(plot_file, dpi=100)
    print(new[["sample", "pressure_kbar", "mean_dFMQ", "mean_sigma"]].to_string(index=False))
    print("plot:", plot_file)


if __name__ == "__main__":
    sample = sys.argv[1] if len(sys.argv) > 1 else HERE / "garnet_peridotite.txt"
    plot = sys.argv[2] if len(sys.argv) > 2 else "garnet_peridotite_dfmq.png"
    main(sample, plot)
