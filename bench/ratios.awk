# Reads Google Benchmark JSON and prints, for each BM_<Case>_Vexa[/args] that has a reference
# BM_<Case>_<Other>[/args] (Geos, Proj, Std), the CPU time ratio Vexa / reference.
# The JSON writer puts one field per line, which is all this relies on.
function ns(value, unit) {
  if (unit == "us") return value * 1e3
  if (unit == "ms") return value * 1e6
  if (unit == "s") return value * 1e9
  return value
}
function flush() {
  if (name != "" && run_type != "aggregate") {
    base = name; args = ""
    slash = index(name, "/")
    if (slash > 0) { base = substr(name, 1, slash - 1); args = substr(name, slash) }
    n = split(base, parts, "_")
    if (n >= 3) {
      impl = parts[n]
      kase = substr(base, 1, length(base) - length(impl) - 1) args
      t = ns(cpu, unit)
      if (impl == "Vexa") vexa[kase] = t
      else { ref[kase] = t; refname[kase] = impl; order[++count] = kase }
    }
  }
  name = ""; run_type = ""; cpu = ""; unit = "ns"
}
/^ *"name": / { flush(); line = $0; sub(/^ *"name": "/, "", line); sub(/",?$/, "", line); name = line }
/^ *"run_type": / { line = $0; sub(/^ *"run_type": "/, "", line); sub(/",?$/, "", line); run_type = line }
/^ *"cpu_time": / { line = $0; sub(/^ *"cpu_time": /, "", line); sub(/,$/, "", line); cpu = line + 0 }
/^ *"time_unit": / { line = $0; sub(/^ *"time_unit": "/, "", line); sub(/",?$/, "", line); unit = line }
END {
  flush()
  shown = 0
  for (i = 1; i <= count; i++) {
    k = order[i]
    if (!(k in vexa) || ref[k] <= 0) continue
    if (!shown) {
      printf "\n%-40s %14s %14s %10s\n", "Vexa vs reference (CPU time)", "Vexa ns", "reference ns", "ratio"
      shown = 1
    }
    printf "%-40s %14.1f %14.1f %9.2fx  (vs %s)\n", k, vexa[k], ref[k], vexa[k] / ref[k], refname[k]
  }
}
