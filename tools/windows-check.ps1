# The first run of qe on a real Windows 10/11 machine, in one command: every
# self-test switch, the rendering ones once with Direct2D's built-in effects
# (QE_EFFECTS=d2d) and once with the software renderer (QE_EFFECTS=software),
# the effect backends compared stage by stage, and the decode and thumbnail
# benchmarks. Everything goes into one summary file; its path is printed last.
#
#   powershell -ExecutionPolicy Bypass -File tools\windows-check.ps1 -Photos D:\some\camera\jpegs
#
#   -Photos       a folder of at least eight camera JPEGs: its first *.jpg is the photo the rendering
#                 tests edit, and it is the sample folder of --luttest, --simtest,
#                 --undotest and --followtest (nothing in it is changed)
#   -BenchPhotos  the folder for --bench and --thumbbench (default: -Photos)
#   -Bin          the folder holding qe.exe and qe_effects_bench.exe (default: ..\build\bin)
#
# Written for Windows PowerShell 5.1, the one every Windows 10/11 has: nothing
# newer than 5.1's syntax, and every program's exit code read from its process.
param(
    [Parameter(Mandatory = $true)][string]$Photos,
    [string]$BenchPhotos = '',
    # Resolved below: 5.1 leaves $PSScriptRoot empty while it binds an advanced
    # script's parameter defaults, so a default built from it fails to bind.
    [string]$Bin = ''
)
$ErrorActionPreference = 'Stop'

if ($Bin -eq '') { $Bin = Join-Path $PSScriptRoot '..\build\bin' }

$Photos = (Resolve-Path -LiteralPath $Photos).ProviderPath
if ($BenchPhotos -eq '') { $BenchPhotos = $Photos }
$BenchPhotos = (Resolve-Path -LiteralPath $BenchPhotos).ProviderPath
$Bin = (Resolve-Path -LiteralPath $Bin).ProviderPath
$qe = Join-Path $Bin 'qe.exe'
$compare = Join-Path $Bin 'qe_effects_bench.exe'
foreach ($program in @($qe, $compare)) {
    if (-not (Test-Path -LiteralPath $program)) { throw "missing $program" }
}
# (PowerShell names are case-blind: $jpegs, not $photos, which would be -Photos.)
$jpegs = @(Get-ChildItem -LiteralPath $Photos -Filter '*.jpg' -File | Sort-Object Name)
if ($jpegs.Count -eq 0) { throw "no .jpg file in $Photos" }
$photo = $jpegs[0].FullName

$work = Join-Path ([IO.Path]::GetTempPath()) ('qe-windows-check-' + (Get-Date -Format 'yyyyMMdd-HHmmss'))
New-Item -ItemType Directory -Path $work | Out-Null
$summary = Join-Path $work 'summary.txt'
$exitCodes = New-Object System.Collections.Generic.List[string]

# Every run reads and writes only below $work: a private data folder, and the
# timing log (QE_LOG) in each run's own temporary folder.
$env:QE_DATADIR = Join-Path $work 'data'
$env:QE_SAMPLE_PHOTOS = $Photos
$env:QE_LOG = '1'

function Write-Summary([string]$text) {
    Add-Content -LiteralPath $summary -Value $text -Encoding UTF8
}

# One argument as CommandLineToArgvW reads it back: quoted, inner quotes and the
# backslashes before them escaped.
function Quote([string]$arg) {
    $escaped = ($arg -replace '(\\*)"', '$1$1\"') -replace '(\\+)$', '$1$1'
    return '"' + $escaped + '"'
}

function New-Run([string]$label) {
    $dir = Join-Path $work $label
    New-Item -ItemType Directory -Path $dir | Out-Null
    return $dir
}

function Write-FileSection([string]$title, [string]$path) {
    Write-Summary "-- $title ($path) --"
    if (Test-Path -LiteralPath $path) {
        Write-Summary (Get-Content -LiteralPath $path -Encoding UTF8 -Raw)
    } else {
        Write-Summary '(not written)'
    }
}

# Starts a program, waits for it and returns its exit code. The process handle is
# taken before the wait: without it Start-Process can hand back a process whose
# ExitCode stays empty (with -NoNewWindow or redirected output), and an empty
# code would read as a pass.
function Invoke-Program([string]$file, [string]$argumentLine, [hashtable]$redirect) {
    if ($null -eq $redirect) { $redirect = @{} }
    $process = Start-Process -FilePath $file -ArgumentList $argumentLine -PassThru @redirect
    $null = $process.Handle
    $process.WaitForExit()
    $code = $process.ExitCode
    if ($null -eq $code) { return 'unknown' }
    return $code
}

# Runs qe.exe (a GUI program) with the run folder as its temporary folder, and
# records the run.
function Invoke-Qe([string]$dir, [string[]]$arguments, [string]$report) {
    $label = Split-Path -Leaf $dir
    $env:TEMP = $dir
    $env:TMP = $dir
    $line = ($arguments | ForEach-Object { Quote $_ }) -join ' '
    Write-Host "$label ..."
    $started = Get-Date
    $code = Invoke-Program $qe $line $null
    $seconds = ((Get-Date) - $started).TotalSeconds
    $exitCodes.Add(('{0,-24} exit {1}' -f $label, $code))
    Write-Summary ''
    Write-Summary "==== $label ===="
    Write-Summary "qe.exe $line"
    Write-Summary ('QE_EFFECTS={0}   exit code {1}   {2:N1} s' -f $env:QE_EFFECTS, $code, $seconds)
    if ($report -ne '') { Write-FileSection 'report' $report }
    $log = Join-Path $dir 'qe-log.csv'
    $events = @()
    if (Test-Path -LiteralPath $log) {
        $events = @(Get-Content -LiteralPath $log -Encoding UTF8 | Where-Object { $_ -match '^(effects_backend|effect_refused),' })
    }
    Write-Summary '-- effect events in the timing log --'
    if ($events.Count -eq 0) { Write-Summary '(none)' } else { Write-Summary ($events -join "`r`n") }
}

Write-Summary "qe Windows check, $(Get-Date -Format 'yyyy-MM-dd HH:mm:ss')"
Write-Summary "Windows $([Environment]::OSVersion.Version), $env:NUMBER_OF_PROCESSORS processors"
Write-Summary "programs: $Bin"
Write-Summary "photos: $Photos (edited: $photo)"
Write-Summary "bench photos: $BenchPhotos"

# The rendering switches, once per effect backend.
$recipe = 'exp=0.3;con=0.2;sat=0.2;vig=0.3;straight=3;crop=0.05,0.05,0.9,0.9'
foreach ($backend in @('d2d', 'software')) {
    $env:QE_EFFECTS = $backend
    $d = New-Run "edittest-$backend"
    Invoke-Qe $d @('--edittest', $photo, $recipe, (Join-Path $d 'edited.jpg')) (Join-Path $d 'qe-edittest.txt')
    foreach ($name in @('exporttest', 'localtest')) {
        $d = New-Run "$name-$backend"
        Invoke-Qe $d @("--$name", $photo, (Join-Path $d 'report.txt')) (Join-Path $d 'report.txt')
    }
    foreach ($name in @('luttest', 'croptest', 'slidetest')) {
        $d = New-Run "$name-$backend"
        Invoke-Qe $d @("--$name", (Join-Path $d 'report.txt')) (Join-Path $d 'report.txt')
    }
    $d = New-Run "histtest-$backend"
    Invoke-Qe $d @('--histtest') (Join-Path $d 'qe-histtest.txt')
}
Remove-Item Env:QE_EFFECTS

# The other self-tests, once (not --updatetest: it needs the test server).
foreach ($name in @('simtest', 'i18ntest', 'mediatest')) {
    $d = New-Run $name
    Invoke-Qe $d @("--$name", (Join-Path $d 'report.txt')) (Join-Path $d 'report.txt')
}
$d = New-Run 'undotest'
Invoke-Qe $d @('--undotest', $Photos, '3') (Join-Path $d 'qe-undotest.txt')
$d = New-Run 'followtest'
Invoke-Qe $d @('--followtest', $Photos) (Join-Path $d 'qe-followtest.txt')
$d = New-Run 'importtest'
$source = New-Run 'importtest\source'
$target = New-Run 'importtest\target'
$jpegs | Select-Object -First 3 | ForEach-Object { Copy-Item -LiteralPath $_.FullName -Destination $source }
Invoke-Qe $d @('--importtest', $source, $target) (Join-Path $d 'qe-importtest.txt')

# Direct2D beside the software renderer, stage by stage (the probe's own verdict, QE_EFFECTS aside).
Write-Host 'effects compare ...'
$out = Join-Path $work 'compare.txt'
$code = Invoke-Program $compare 'compare 5' @{
    NoNewWindow = $true
    RedirectStandardOutput = $out
    RedirectStandardError = (Join-Path $work 'compare-errors.txt')
}
$exitCodes.Add(('{0,-24} exit {1}' -f 'effects compare', $code))
Write-Summary ''
Write-Summary "==== effects compare ===="
Write-Summary "qe_effects_bench.exe compare 5   exit code $code"
Write-FileSection 'output' $out

# Speed: decode into a 1920 x 1080 box, thumbnails on one thread and on all.
# --bench writes bench.csv beside the program; one left by an earlier run must not
# be summarised as this run's figures (a removal that fails stops the script).
$benchCsv = Join-Path $Bin 'bench.csv'
if (Test-Path -LiteralPath $benchCsv) { Remove-Item -LiteralPath $benchCsv }
$d = New-Run 'bench'
Invoke-Qe $d @('--bench', $BenchPhotos, '1920', '1080') ''
Write-FileSection 'figures' $benchCsv
foreach ($threads in @('1', "$env:NUMBER_OF_PROCESSORS")) {
    $d = New-Run "thumbbench-$threads"
    Invoke-Qe $d @('--thumbbench', $BenchPhotos, $threads, '20') (Join-Path $d 'qe-thumbbench.txt')
}

Write-Summary ''
Write-Summary '==== exit codes ===='
Write-Summary ($exitCodes -join "`r`n")
$exitCodes | ForEach-Object { Write-Host $_ }
Write-Host ''
Write-Host "Summary: $summary"
