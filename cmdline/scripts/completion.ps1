# powershell completion for TPL_NAME                        -*- shell-script -*-
#
# Load it with: TPL_NAME completion powershell | Out-String | Invoke-Expression

# The log is a debugging aid: a file that cannot be written is left out
# without a word on the command line (-ErrorAction Stop hands every failure
# to the catch), and a named pipe is left out whole, since opening one waits
# until something reads it.
function __TPL_FN_debug {
    $file = $env:BASH_COMP_DEBUG_FILE
    if (-not $file) { return }
    try {
        $item = Get-Item -LiteralPath $file -Force -ErrorAction Ignore
        if ($item -and "$($item.UnixMode)".StartsWith('p')) { return }
        "$args" | Out-File -Append -Encoding utf8 -LiteralPath $file -ErrorAction Stop
    } catch { }
}

# The text of one command element without its quoting. Nothing is expanded:
# "$(...)" typed on the line is passed on as text.
function __TPL_FN_unquote([string]$text) {
    if ($text.Length -ge 1 -and $text[0] -eq "'") {
        $text = $text.Substring(1)
        if ($text.EndsWith("'") -and -not $text.EndsWith("''")) { $text = $text.Substring(0, $text.Length - 1) }
        return $text.Replace("''", "'")
    }
    if ($text.Length -ge 1 -and $text[0] -eq '"') {
        $text = $text.Substring(1)
        if ($text.EndsWith('"') -and -not $text.EndsWith('`"')) { $text = $text.Substring(0, $text.Length - 1) }
        return $text
    }
    return $text
}

# A candidate as PowerShell must read it back: quoted when it holds a blank
# or a character that would start an expression.
function __TPL_FN_quote([string]$value) {
    if ($value -match '[\s#@$;,''{}()"`|<>&\u2018\u2019\u201C\u201D]') {
        return "'" + $value.Replace("'", "''") + "'"
    }
    return $value
}

[scriptblock]$__TPL_FNCompleterBlock = {
    param($WordToComplete, $CommandAst, $CursorPosition)

    # The elements before the cursor; the one the cursor touches is the word
    # being completed, unless a blank stands between them.
    $elements = @($CommandAst.CommandElements | Where-Object { $_.Extent.StartOffset -lt $CursorPosition })
    if ($elements.Count -eq 0) { return }
    $typed = @()
    for ($i = 1; $i -lt $elements.Count; $i++) {
        $typed += $elements[$i]
    }
    $current = ''
    if ($typed.Count -gt 0 -and $typed[-1].Extent.EndOffset -ge $CursorPosition) {
        $element = $typed[-1]
        $current = __TPL_FN_unquote $element.Extent.Text.Substring(0, $CursorPosition - $element.Extent.StartOffset)
        if ($typed.Count -gt 1) { $typed = @($typed[0..($typed.Count - 2)]) } else { $typed = @() }
    }
    $arguments = @()
    foreach ($element in $typed) {
        if ($element -is [System.Management.Automation.Language.StringConstantExpressionAst]) {
            $arguments += $element.Value
        } else {
            $arguments += (__TPL_FN_unquote $element.Extent.Text)
        }
    }
    $program = $elements[0]
    if ($program -is [System.Management.Automation.Language.StringConstantExpressionAst]) {
        $program = $program.Value
    } else {
        $program = __TPL_FN_unquote $program.Extent.Text
    }

    __TPL_FN_debug "========= starting completion logic =========="
    __TPL_FN_debug "program: '$program', words: '$arguments', current word: '$current'"

    # Before 7.3, and in the legacy mode after it, an empty argument never
    # reaches a native program unless it is written as "".
    $last = $current
    $version = $PSVersionTable.PSVersion
    $legacy = $version.Major -lt 7 -or ($version.Major -eq 7 -and $version.Minor -lt 3) -or $PSNativeCommandArgumentPassing -eq 'Legacy'
    if ($current -eq '' -and $legacy) {
        $last = '""'
    }

    $activeHelp = $env:TPL_ACTIVE_HELP_VAR
    $env:TPL_ACTIVE_HELP_VAR = '0'
    try {
        $answer = @(& $program TPL_REQUEST @arguments $last 2>$null)
    } catch {
        $answer = @()
    } finally {
        $env:TPL_ACTIVE_HELP_VAR = $activeHelp
    }

    # The answer ends with ":" and the directive; anything else is no answer.
    if ($answer.Count -eq 0 -or -not ($answer[-1] -match '^:(\d+)$')) {
        __TPL_FN_debug "no directive in the answer; completing files"
        return
    }
    $directive = [int]$Matches[1]
    __TPL_FN_debug "directive: $directive"
    $lines = @()
    if ($answer.Count -gt 1) { $lines = @($answer[0..($answer.Count - 2)]) }

    # An empty list makes PowerShell complete file names; a result that puts
    # back the word as it stands keeps them out.
    $nothing = @()
    if ($WordToComplete -ne '') {
        $nothing = @([System.Management.Automation.CompletionResult]::new($WordToComplete, $WordToComplete, 'ParameterValue', $WordToComplete))
    }

    if (($directive -band 1) -ne 0) {
        __TPL_FN_debug "error directive: offering nothing"
        return $nothing
    }

    $values = @()
    foreach ($line in $lines) {
        if ($line -eq '' -or $line.StartsWith('TPL_MARKER')) { continue }
        $parts = @($line -split "`t", 2)
        # A result needs a text to insert.
        if ($parts[0] -eq '') { continue }
        $description = ''
        if ($parts.Count -gt 1) { $description = $parts[1] }
        $values += [pscustomobject]@{ Name = $parts[0]; Description = $description }
    }

    if (($directive -band 8) -ne 0 -or ($directive -band 16) -ne 0) {
        # Names are listed from the directory part of the word (inside the
        # directory the program named, for directories) and matched on the rest.
        $base = '.'
        if (($directive -band 16) -ne 0 -and $values.Count -gt 0) { $base = $values[0].Name }
        $parent = ''
        $leaf = $current
        $cut = $current.LastIndexOfAny([char[]]@('/', '\'))
        if ($cut -ge 0) {
            $parent = $current.Substring(0, $cut + 1)
            $leaf = $current.Substring($cut + 1)
            $base = Join-Path $base $parent
        }
        $pattern = [System.Management.Automation.WildcardPattern]::Escape($leaf) + '*'
        $items = @(Get-ChildItem -LiteralPath $base -Force -ErrorAction SilentlyContinue |
            Where-Object { $_.Name -like $pattern })
        $results = @()
        foreach ($item in $items) {
            $path = $parent + $item.Name
            if ($item.PSIsContainer) {
                $results += [System.Management.Automation.CompletionResult]::new((__TPL_FN_quote $path), $item.Name, 'ProviderContainer', $path)
            } elseif (($directive -band 8) -ne 0) {
                foreach ($value in $values) {
                    if ($item.Name.EndsWith('.' + $value.Name, [System.StringComparison]::Ordinal)) {
                        $results += [System.Management.Automation.CompletionResult]::new((__TPL_FN_quote $path), $item.Name, 'ProviderItem', $path)
                        break
                    }
                }
            }
        }
        return $results
    }

    # A word "--flag=va" was answered with values for what follows the "=".
    $flagPrefix = ''
    if ($current -like '-*=*') { $flagPrefix = $current.Substring(0, $current.IndexOf('=') + 1) }
    $matching = @()
    foreach ($value in $values) {
        $name = $value.Name
        if ($flagPrefix -ne '' -and -not $name.StartsWith($flagPrefix, [System.StringComparison]::Ordinal)) {
            $name = $flagPrefix + $name
        }
        if ($name.StartsWith($current, [System.StringComparison]::Ordinal)) {
            $matching += [pscustomobject]@{ Name = $name; Description = $value.Description }
        }
    }
    __TPL_FN_debug "candidates: $($values.Count), matching the current word: $($matching.Count)"

    if ($matching.Count -eq 0) {
        if (($directive -band 4) -ne 0) { return $nothing }
        return
    }
    if (($directive -band 32) -eq 0) {
        $matching = @($matching | Sort-Object -Property Name -CaseSensitive)
    }
    # A lone candidate is inserted with the blank that ends a word, as the
    # other shells do, unless the program asked for none.
    $space = ''
    if ($matching.Count -eq 1 -and ($directive -band 2) -eq 0) { $space = ' ' }
    foreach ($value in $matching) {
        $tip = $value.Description
        if ($tip -eq '') { $tip = $value.Name }
        [System.Management.Automation.CompletionResult]::new((__TPL_FN_quote $value.Name) + $space, $value.Name, 'ParameterValue', $tip)
    }
}

Register-ArgumentCompleter -Native -CommandName TPL_QNAME -ScriptBlock $__TPL_FNCompleterBlock
