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
      # One row per (case, reference): a case may be measured against several references.
      if (impl == "Vexa") vexa[kase] = t
      else {
        key = kase SUBSEP impl
        if (!(key in ref)) { order[++count] = key; refcase[key] = kase; refname[key] = impl }
        ref[key] = t
      }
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
    key = order[i]
    k = refcase[key]
    if (!(k in vexa) || ref[key] <= 0) continue
    if (!shown) {
      printf "\n%-40s %14s %14s %10s\n", "Vexa vs reference (CPU time)", "Vexa ns", "reference ns", "ratio"
      shown = 1
    }
    printf "%-40s %14.1f %14.1f %9.2fx  (vs %s)\n", k, vexa[k], ref[key], vexa[k] / ref[key], refname[key]
  }
}
